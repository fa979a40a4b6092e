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
import struct
import sys
import time

# The frame buffer file is an XWD image: a big-endian header of 25 words, then the
# colour map, then the pixels.
HEADER_WORDS = 25
COLOUR_ENTRY_BYTES = 12
LSB_FIRST = 0


def pixels_of(buffer):
    """The offset of the first pixel and the bytes of a row, for 32-bit pixels stored
    least significant byte first (blue, green, red, pad)."""
    header = struct.unpack(">%dI" % HEADER_WORDS, buffer[:4 * HEADER_WORDS])
    header_size, byte_order, bits_per_pixel, bytes_per_line = (header[0], header[7],
                                                               header[11], header[12])
    colours = header[19]
    if bits_per_pixel != 32 or byte_order != LSB_FIRST:
        sys.exit(f"bar_watch: {bits_per_pixel}-bit pixels in byte order {byte_order}")
    return header_size + colours * COLOUR_ENTRY_BYTES, bytes_per_line


def main(argv):
    path = argv[1]
    left, row, width = map(int, argv[2:5])
    red, green, blue = map(int, argv[5].split(","))
    background = bytes((blue, green, red))
    deadline = time.monotonic() + float(argv[6])
    with open(path, "rb") as file:
        buffer = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
    first, stride = pixels_of(buffer)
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
