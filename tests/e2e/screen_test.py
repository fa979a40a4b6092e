#!/usr/bin/python3
"""The target finder of screen.py on small painted fields: targets that overlap each other
and the texts, as the rules allow, are each found once, with their own fill; and the X
server's frame buffer file, an XWD image, reads as the same picture as a PPM."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen  # noqa: E402  (found beside this file)

FIELD = (192, 192, 192)
BLACK = (0, 0, 0)


def paint_pixels(width, height, targets, texts=()):
    """The rows of a field with black marks, as texts, under outlined 20x10 targets, oldest
    first."""
    pixels = [[FIELD] * width for _ in range(height)]
    for x, y in texts:
        pixels[y][x] = BLACK
    for left, top, fill in targets:
        for y in range(top, top + 10):
            for x in range(left, left + 20):
                if 0 <= x < width and 0 <= y < height:
                    edge = y in (top, top + 9) or x in (left, left + 19)
                    pixels[y][x] = BLACK if edge else fill
    return pixels


def as_ppm(pixels):
    body = b"".join(bytes(channel for pixel in row for channel in pixel) for row in pixels)
    return b"P6\n%d %d\n255\n" % (len(pixels[0]), len(pixels)) + body


def as_xwd(pixels, padding=8):
    """As Xvfb's frame buffer file holds it: a named header, a colour map, and rows of blue,
    green, red and a pad byte, here with padding at the end of each row."""
    width, height = len(pixels[0]), len(pixels)
    name = b"fixture\0"
    stride = 4 * width + padding
    colours = 2
    header = [100 + len(name), 7, 2, 24, width, height, 0, 0, 32, 0, 32, 32, stride, 4,
              0xFF0000, 0xFF00, 0xFF, 8, 256, colours, width, height, 0, 0, 0]
    rows = b"".join(b"".join(bytes((b, g, r, 0)) for r, g, b in row) + b"\x55" * padding
                    for row in pixels)
    return struct.pack(">25I", *header) + name + b"\x77" * 12 * colours + rows


def read(data):
    with tempfile.NamedTemporaryFile() as file:
        file.write(data)
        file.flush()
        return screen.Image(file.name)


def found(width, height, targets, texts=()):
    image = read(as_ppm(paint_pixels(width, height, targets, texts)))
    return screen.find_targets(screen.Region(image, 0, 0, width, height))


RED, GREEN, BLUE, GREY = (200, 10, 10), (10, 200, 10), (10, 10, 200), (90, 90, 90)

# Each case: name, targets oldest first, black text pixels under them, and what is found;
# None for "the same as painted".
CASES = (
    ("apart", [(5, 5, RED), (40, 20, GREEN)], (), None),
    ("a newer one over the older one's centre", [(10, 10, RED), (18, 14, GREEN)], (), None),
    ("one row, half over", [(10, 10, RED), (20, 10, GREEN)], (), None),
    ("one column, two rows apart", [(10, 10, RED), (10, 12, GREEN)], (), None),
    ("two pixels apart either way", [(10, 10, RED), (12, 12, GREEN)], (), None),
    # Where the newer one is a pixel off, no pixel of the older one's fill shows: it is
    # found by the black line of its outline that hugs the newer one, with no fill.
    ("a pixel apart either way", [(10, 10, RED), (11, 11, GREEN)], (),
     [(10, 10, None), (11, 11, GREEN)]),
    ("a pixel below", [(10, 10, RED), (10, 11, GREEN)], (), [(10, 10, None), (10, 11, GREEN)]),
    ("a pixel to the left", [(10, 10, RED), (9, 10, GREEN)], (), [(10, 10, None), (9, 10, GREEN)]),
    # Touching corner to corner, the two outlines make two Ls of the field's colour.
    ("corner to corner", [(30, 15, RED), (10, 6, GREEN)], (), None),
    ("corner to corner, a row deeper", [(30, 15, RED), (11, 5, GREEN)], (), None),
    ("three in a stack", [(10, 10, RED), (15, 13, GREEN), (20, 16, BLUE)], (), None),
    ("over a newer one's corner from the left",
     [(30, 10, RED), (15, 15, GREEN)], (), None),
    ("over text", [(10, 10, RED)],
     [(x, 12) for x in range(0, 60)] + [(12, y) for y in range(0, 40)], None),
    # The older one's four corners are under the two newer ones: none of them is whole.
    ("an older one hidden at both ends", [(20, 10, GREY), (8, 5, GREEN), (32, 14, BLUE)], (),
     None),
    ("cut by the field's edge", [(50, 10, RED)], (), []),
)


class FindTargetsTest(unittest.TestCase):
    def test_cases(self):
        for name, targets, texts, expected in CASES:
            with self.subTest(name):
                want = sorted(targets) if expected is None else sorted(expected)
                self.assertEqual(found(60, 40, targets, texts), want)


class ImageTest(unittest.TestCase):
    def test_the_frame_buffer_file_reads_as_the_same_picture(self):
        pixels = paint_pixels(60, 40, [(10, 10, RED), (18, 14, GREEN), (40, 25, BLUE)])
        ppm, xwd = read(as_ppm(pixels)), read(as_xwd(pixels))
        self.assertEqual((xwd.width, xwd.height), (60, 40))
        self.assertEqual(xwd.pixels, ppm.pixels)


if __name__ == "__main__":
    unittest.main()
