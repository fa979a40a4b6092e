#!/usr/bin/python3
"""The target finder of screen.py on small painted fields: targets that overlap each other
and the texts, as the rules allow, are each found once, with their own fill."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen  # noqa: E402  (found beside this file)

FIELD = (192, 192, 192)
BLACK = (0, 0, 0)


def paint(width, height, targets, texts=()):
    """A PPM of a field with black marks, as texts, under outlined 20x10 targets, oldest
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
    body = b"".join(bytes(channel for pixel in row for channel in pixel) for row in pixels)
    return b"P6\n%d %d\n255\n" % (width, height) + body


def found(width, height, targets, texts=()):
    with tempfile.NamedTemporaryFile(suffix=".ppm") as file:
        file.write(paint(width, height, targets, texts))
        file.flush()
        image = screen.Image(file.name)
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


if __name__ == "__main__":
    unittest.main()
