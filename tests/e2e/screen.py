#!/usr/bin/python3
"""Reads the game's pixels out of binary PPM screenshots for the end-to-end scripts.

Every command takes a screenshot and a region (left top width height, in screen
pixels) and prints plain words that a shell reads with `read`.
"""

import sys
from collections import Counter

TARGET_WIDTH = 20
TARGET_HEIGHT = 10
BLACK = (0, 0, 0)


class Image:
    def __init__(self, path):
        with open(path, "rb") as file:
            data = file.read()
        fields = []
        position = 0
        while len(fields) < 4:
            while data[position:position + 1].isspace():
                position += 1
            if data[position:position + 1] == b"#":
                position = data.index(b"\n", position)
                continue
            start = position
            while not data[position:position + 1].isspace():
                position += 1
            fields.append(data[start:position])
        if fields[0] != b"P6" or int(fields[3]) != 255:
            sys.exit(f"{path}: not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[position + 1:]

    def pixel(self, x, y):
        offset = 3 * (y * self.width + x)
        return tuple(self.pixels[offset:offset + 3])


class Region:
    """A rectangle of the image, addressed in its own coordinates."""

    def __init__(self, image, left, top, width, height):
        self.image = image
        self.left, self.top = left, top
        self.width, self.height = width, height

    def pixel(self, x, y):
        return self.image.pixel(self.left + x, self.top + y)

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def background(self):
        """The most common colour, which is the field's wherever targets and text are few."""
        counts = Counter(self.pixel(x, y)
                         for y in range(0, self.height, 3) for x in range(0, self.width, 3))
        return counts.most_common(1)[0][0]


def black_run(region, x, y, dx, dy, length):
    for step in range(length):
        px, py = x + step * dx, y + step * dy
        if not region.inside(px, py) or region.pixel(px, py) != BLACK:
            return False
    return True


def black_pixels(region):
    """The black pixels, found with bytes.find: a target's outline is the only large black part."""
    image = region.image
    stride = 3 * image.width
    for y in range(region.height):
        start = (region.top + y) * stride + 3 * region.left
        end = start + 3 * region.width
        position = image.pixels.find(b"\0\0\0", start, end)
        while position != -1:
            if (position - start) % 3 == 0:
                yield (position - start) // 3, y
                position = image.pixels.find(b"\0\0\0", position + 3, end)
            else:
                position = image.pixels.find(b"\0\0\0", position + 1, end)


def find_targets(region):
    """Outlined 20x10 rectangles, as (left, top, fill).

    A rectangle counts when any one of its corners shows both of its black edges whole:
    a newer target can hide parts of an older one's outline, but one newer target alone
    cannot hide parts of all four of its edges unless it lies exactly on top of it.

    The fill is read just inside that corner. Targets may overlap, and a newer one can
    cover an older one's centre; it cannot cover the pixel inside a whole corner without
    its own outline crossing one of the corner's edges or that very pixel.
    """
    w, h = TARGET_WIDTH - 1, TARGET_HEIGHT - 1
    # Each corner: its offset from the top-left, and the directions its two edges run in.
    corners = ((0, 0, 1, 1), (w, 0, -1, 1), (0, h, 1, -1), (w, h, -1, -1))
    found = {}
    for x, y in black_pixels(region):
        for ox, oy, dx, dy in corners:
            left, top = x - ox, y - oy
            if (left, top) in found:
                continue
            if not (black_run(region, x, y, dx, 0, TARGET_WIDTH)
                    and black_run(region, x, y, 0, dy, TARGET_HEIGHT)):
                continue
            fill = region.pixel(x + dx, y + dy)
            if fill != BLACK and closed(region, left, top, fill):
                found[(left, top)] = fill
    return sorted((left, top, fill) for (left, top), fill in found.items())


def closed(region, left, top, fill):
    """Whether the fill stops at all four edges: a real target's edges are black, or hidden
    by a newer target in colours of its own, while an L that the edges of two targets (or a
    target and a text) make where they touch holds whatever is around it, which runs out
    through the sides that are not there."""
    w, h = TARGET_WIDTH - 1, TARGET_HEIGHT - 1
    edges = [(left + x, top) for x in range(1, w)] + [(left + x, top + h) for x in range(1, w)]
    edges += [(left, top + y) for y in range(1, h)] + [(left + w, top + y) for y in range(1, h)]
    return all(not region.inside(x, y) or region.pixel(x, y) != fill for x, y in edges)


def ink_map(region, scale):
    """A grey picture of the region: background white, black text black, any background."""
    background = region.background()
    reach = max(sum(background), 1)
    rows = []
    for y in range(region.height):
        row = bytearray()
        for x in range(region.width):
            # Text is drawn black, so darkness relative to the background is ink.
            level = min(255, 255 * sum(region.pixel(x, y)) // reach)
            row.extend([level] * scale)
        rows.extend([bytes(row)] * scale)
    header = f"P5\n{region.width * scale} {region.height * scale}\n255\n".encode()
    return header + b"".join(rows)


def ink_rows(region):
    """Which rows and columns hold anything other than the background."""
    background = region.background()
    rows = sorted({y for y in range(region.height) for x in range(region.width)
                   if region.pixel(x, y) != background})
    columns = sorted({x for y in range(region.height) for x in range(region.width)
                      if region.pixel(x, y) != background})
    return rows, columns


def spans(values):
    """Consecutive runs of integers, as 'first-last' words."""
    runs = []
    for value in values:
        if runs and value == runs[-1][1] + 1:
            runs[-1][1] = value
        else:
            runs.append([value, value])
    return " ".join(f"{first}-{last}" for first, last in runs)


def first_difference(row, plain):
    """Where two equally long byte strings first differ, found by halving in C-speed compares."""
    low, high = 0, len(row)
    while high - low > 1:
        middle = (low + high) // 2
        if row[low:middle] != plain[low:middle]:
            high = middle
        else:
            low = middle
    return low


def unlike_bounds(region, colour):
    """(left, top, width, height) of the pixels unlike colour, or None."""
    image = region.image
    stride = 3 * image.width
    plain = bytes(colour) * region.width
    top = bottom = None
    left, right = region.width, -1
    for y in range(region.height):
        start = (region.top + y) * stride + 3 * region.left
        row = image.pixels[start:start + 3 * region.width]
        if row == plain:
            continue
        top = y if top is None else top
        bottom = y
        left = min(left, first_difference(row, plain) // 3)
        right = max(right, region.width - 1 - first_difference(row[::-1], plain[::-1]) // 3)
    if top is None:
        return None
    return left, top, right - left + 1, bottom - top + 1


def colour_word(colour):
    return "%d,%d,%d" % colour


def main(argv):
    command, path = argv[1], argv[2]
    region = Region(Image(path), *map(int, argv[3:7]))
    if command == "targets":
        # One line per target: left top fill.
        for left, top, fill in find_targets(region):
            print(left, top, colour_word(fill))
    elif command == "survey":
        # The field with whatever bar it shows: first "bar 0|1", then its targets.
        background = region.background()
        bottom = region.height - 1
        unlike = sum(1 for x in range(region.width) if region.pixel(x, bottom) != background)
        # A bar spans the whole width; a target on the bottom row covers 20 pixels of it.
        print("bar", int(unlike > region.width // 2))
        for left, top, fill in find_targets(region):
            print(left, top, colour_word(fill))
    elif command == "words":
        # Runs of inked columns split by gaps of 5 blank columns or more: "first last" each.
        _, columns = ink_rows(region)
        words = []
        for column in columns:
            if words and column - words[-1][1] < 5:
                words[-1][1] = column
            else:
                words.append([column, column])
        for first, last in words:
            print(first, last)
    elif command == "column-break":
        # The first row of a one-pixel column whose colour differs from its top pixel's.
        top = region.pixel(0, 0)
        print(next((y for y in range(region.height) if region.pixel(0, y) != top), -1))
    elif command == "bounds":
        # The smallest rectangle that holds every pixel unlike the given colour.
        found = unlike_bounds(region, tuple(map(int, argv[7].split(","))))
        print(" ".join(map(str, found)) if found else "none")
    elif command == "pixel":
        print(colour_word(region.pixel(0, 0)))
    elif command == "background":
        print(colour_word(region.background()))
    elif command == "count-unlike":
        # How many pixels differ from the given colour.
        colour = tuple(map(int, argv[7].split(",")))
        print(sum(1 for y in range(region.height) for x in range(region.width)
                  if region.pixel(x, y) != colour))
    elif command == "ink-rows":
        rows, columns = ink_rows(region)
        print(spans(rows))
        print(spans(columns))
    elif command == "ink-map":
        sys.stdout.buffer.write(ink_map(region, int(argv[7])))
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
