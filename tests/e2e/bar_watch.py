#!/usr/bin/python3
"""Watches one screen row until a bar spans most of it, and prints "bar 1", or "bar 0"
once the time is up.

A bar that a leaving target brings up can show for a quarter of a second only, which a
whole screenshot on a busy machine easily misses; one row read straight from the X
server every few milliseconds does not.

usage: bar_watch.py left row width background(r,g,b) seconds
"""

import ctypes
import sys
import time

ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)
Z_PIXMAP = 2


def open_x():
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.c_void_p
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XGetPixel.restype = ctypes.c_ulong
    xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("bar_watch: cannot open the display")
    return xlib, display


def main(argv):
    left, row, width = map(int, argv[1:4])
    red, green, blue = map(int, argv[4].split(","))
    background = (red << 16) | (green << 8) | blue
    deadline = time.monotonic() + float(argv[5])
    xlib, display = open_x()
    root = xlib.XDefaultRootWindow(display)
    while time.monotonic() < deadline:
        image = xlib.XGetImage(display, root, left, row, width, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            sys.exit("bar_watch: the row is off the screen")
        unlike = sum(1 for x in range(width)
                     if xlib.XGetPixel(image, x, 0) & 0xFFFFFF != background)
        xlib.XDestroyImage(image)
        # A bar spans the whole width; a target on this row covers 20 pixels of it.
        if unlike > width // 2:
            print("bar 1")
            return
        time.sleep(0.005)
    print("bar 0")


if __name__ == "__main__":
    main(sys.argv)
