#!/usr/bin/python3
"""Watches one screen row until a bar spans most of it, and prints "bar 1", or "bar 0"
once the time is up.

A bar that a leaving target brings up can show for a quarter of a second only, which a
whole screenshot on a busy machine easily misses. The row is read every few milliseconds
from the X server's frame buffer file (Xvfb -fbdir), not through the server, which a busy
machine can keep from answering for longer than the bar shows.

usage: bar_watch.py frame-buffer-file left row width background(r,g,b) seconds
"""

import mmap
import sys
import time

from screen import xwd_layout


def main(argv):
    path = argv[1]
    left, row, width = map(int, argv[2:5])
    red, green, blue = map(int, argv[5].split(","))
    background = bytes((blue, green, red))
    deadline = time.monotonic() + float(argv[6])
    with open(path, "rb") as file:
        buffer = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
    first, stride, _, _ = xwd_layout(buffer)
    start = first + row * stride + 4 * left
    if row < 0 or left < 0 or start + 4 * width > len(buffer):
        sys.exit("bar_watch: the row is off the screen")
    while time.monotonic() < deadline:
        line = buffer[start:start + 4 * width]
        unlike = sum(1 for x in range(0, 4 * width, 4) if line[x:x + 3] != background)
        # A bar spans the whole width; a target on this row covers 20 pixels of it.
        if unlike > width // 2:
            print("bar 1")
            return
        time.sleep(0.005)
    print("bar 0")


if __name__ == "__main__":
    main(sys.argv)
