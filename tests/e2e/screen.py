#!/usr/bin/python3
"""Reads the game's pixels for the end-to-end scripts out of screenshots: copies of the X
server's frame buffer file (Xvfb -fbdir), an XWD image, or binary PPM pictures.

Every command takes a screenshot and a region (left top width height, in screen
pixels) and prints plain words that a shell reads with `read`.
"""

import struct
import sys
from collections import Counter

TARGET_WIDTH = 20
TARGET_HEIGHT = 10
BLACK = (0, 0, 0)


# An XWD image starts with a big-endian header of 25 words, the fifth from the start its
# version, 7; the colour map follows, then the pixels.
XWD_HEADER_WORDS = 25
XWD_VERSION = 7
XWD_COLOUR_ENTRY_BYTES = 12
LSB_FIRST = 0


def xwd_layout(data):
    """(offset of the first pixel, bytes of a row, width, height) of an XWD image with 32-bit
    pixels stored least significant byte first: blue, green, red, pad."""
    header = struct.unpack(">%dI" % XWD_HEADER_WORDS, data[:4 * XWD_HEADER_WORDS])
    header_size, width, height, byte_order = header[0], header[4], header[5], header[7]
    bits_per_pixel, bytes_per_line, red_mask = header[11], header[12], header[14]
    colours = header[19]
    if bits_per_pixel != 32 or byte_order != LSB_FIRST or red_mask != 0xFF0000:
        sys.exit(f"{bits_per_pixel}-bit XWD pixels in byte order {byte_order}, red {red_mask:#x}")
    return header_size + colours * XWD_COLOUR_ENTRY_BYTES, bytes_per_line, width, height


def is_xwd(data):
    return len(data) >= 4 * XWD_HEADER_WORDS and struct.unpack(">I", data[4:8])[0] == XWD_VERSION


class Image:
    def __init__(self, path):
        with open(path, "rb") as file:
            data = file.read()
        if is_xwd(data):
            self.read_xwd(data)
        else:
            self.read_ppm(path, data)

    def read_xwd(self, data):
        first, stride, self.width, self.height = xwd_layout(data)
        rows = b"".join(data[first + y * stride:first + y * stride + 4 * self.width]
                        for y in range(self.height))
        # Into the PPM's red, green, blue order, by slices, which run at C speed.
        pixels = bytearray(3 * self.width * self.height)
        pixels[0::3], pixels[1::3], pixels[2::3] = rows[2::4], rows[1::4], rows[0::4]
        self.pixels = bytes(pixels)

    def read_ppm(self, path, data):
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
    """Outlined 20x10 rectangles, as (left, top, fill); fill is None for one that a newer
    target covers so closely that none of its fill shows.

    Targets may overlap each other and the texts, newer over older. The picture is peeled
    from the top: a rectangle counts once each of its pixels is either its own (black on
    the outline, one colour inside) or belongs to a target already found, which must then
    lie over it. The topmost target of a pile is whole, so it is found first; the one under
    it is found in the next round, with its fill from the part that shows. Lines that the
    edges of touching targets make are no target: something of such a rectangle is always
    neither black outline nor its fill.
    """
    found = {}
    claimed = set()
    while True:
        peeled = candidates(region, found, claimed, covered=False)
        # Only when nothing more shows a fill: the ones covered but for a black line.
        if not peeled:
            peeled = candidates(region, found, claimed, covered=True)
        if not peeled:
            break
        # The one that shows most goes first; one that overlaps it waits for the next
        # round, where it must fit again. A rectangle a step off a real one, on the real
        # one's pixels where the rest lies under newer targets, shows less than the real
        # one and fits no more once that is in.
        for place in sorted(peeled, key=lambda place: (-peeled[place][1], place)):
            fill, visible = peeled[place]
            overlaps = not claimed.isdisjoint(rectangle(*place))
            if overlaps and fit(region, place, claimed)[2] != visible:
                continue
            found[place] = fill
            claimed |= rectangle(*place)
    return sorted((left, top, fill) for (left, top), fill in found.items())


MISMATCH = object()


def rectangle(left, top):
    return {(left + x, top + y) for x in range(TARGET_WIDTH) for y in range(TARGET_HEIGHT)}


def on_outline(left, top, x, y):
    return x in (left, left + TARGET_WIDTH - 1) or y in (top, top + TARGET_HEIGHT - 1)


def candidates(region, found, claimed, covered):
    """Rectangles with a corner on a black pixel that nothing found covers, whose pixels all
    fit, by their fill; with `covered`, those whose fill is all under found targets."""
    w, h = TARGET_WIDTH - 1, TARGET_HEIGHT - 1
    result = {}
    for x, y in black_pixels(region):
        if (x, y) in claimed:
            continue
        for ox, oy in ((0, 0), (w, 0), (0, h), (w, h)):
            place = (x - ox, y - oy)
            if place in found or place in result:
                continue
            fill, shown, visible = fit(region, place, claimed)
            if fill is MISMATCH or (fill is None) != covered:
                continue
            # A bare line counts when it is long enough for a side and nothing else black
            # touches it, as a text or another target's edge would.
            if covered and not (len(shown) >= TARGET_HEIGHT and alone(region, shown, claimed)):
                continue
            result[place] = (fill, visible)
    return result


def fit(region, place, claimed):
    """(fill, the outline's pixels that show, how many pixels show) when every pixel of the
    rectangle that no found target covers is black on its outline and of one other colour
    inside; fill None when no pixel inside shows. MISMATCH for the fill otherwise, and for
    a rectangle that the region's edge cuts."""
    left, top = place
    if not (region.inside(left, top)
            and region.inside(left + TARGET_WIDTH - 1, top + TARGET_HEIGHT - 1)):
        return MISMATCH, set(), 0
    fill = None
    shown = set()
    inner = 0
    for y in range(top, top + TARGET_HEIGHT):
        for x in range(left, left + TARGET_WIDTH):
            if (x, y) in claimed:
                continue
            colour = region.pixel(x, y)
            if on_outline(left, top, x, y):
                if colour != BLACK:
                    return MISMATCH, set(), 0
                shown.add((x, y))
            elif colour == BLACK or (fill is not None and colour != fill):
                return MISMATCH, set(), 0
            else:
                fill = colour
                inner += 1
    if fill is None and not shown:
        return MISMATCH, set(), 0
    return fill, shown, len(shown) + inner


def alone(region, line, claimed):
    """Whether nothing black touches the line but what found targets cover."""
    around = set()
    for x, y in line:
        around |= {(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)}
    around -= line | claimed
    return all(not region.inside(x, y) or region.pixel(x, y) != BLACK for x, y in around)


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


def fill_word(fill):
    """A target's fill for the shell; "covered" where a newer target hides all of it."""
    return "covered" if fill is None else colour_word(fill)


def main(argv):
    command, path = argv[1], argv[2]
    region = Region(Image(path), *map(int, argv[3:7]))
    if command == "targets":
        # One line per target: left top fill.
        for left, top, fill in find_targets(region):
            print(left, top, fill_word(fill))
    elif command == "survey":
        # The field with whatever bar it shows: first "bar 0|1", then its targets.
        background = region.background()
        bottom = region.height - 1
        unlike = sum(1 for x in range(region.width) if region.pixel(x, bottom) != background)
        # A bar spans the whole width; a target on the bottom row covers 20 pixels of it.
        print("bar", int(unlike > region.width // 2))
        for left, top, fill in find_targets(region):
            print(left, top, fill_word(fill))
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
