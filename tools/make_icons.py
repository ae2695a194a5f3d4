#!/usr/bin/env python3
"""Writes the application icon into resources/icons/: PNGs of 16 and 32 pixels (the window's
icons, built into the program), PNGs of 64 and 128 pixels and a scalable SVG (for launchers and
software centres, installed under the desktop id's name).

The picture is the opening board as players see it: black squares in a light grey outline on
the dark grey ground, numbered 1 to 15 in row order in their rows' colours, the blank bottom
right. The numbers are drawn in a small pixel font, three pixels wide and five high, scaled to
each size; at 16 pixels a square has room for one pixel of its colour only. Deterministic; run it
again after changing the picture and commit the files.
"""
import pathlib
import struct
import zlib

# The game's colours (ui/BoardLayout.h, platform/drawing/Colors.h).
PALETTE = [
    (0x55, 0x55, 0x55),  # the ground between the squares
    (0x99, 0x99, 0x99),  # the squares' outline
    (0x00, 0x00, 0x00),  # the squares
    (0x00, 0xFF, 0x00), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0x00), (0xFF, 0x00, 0xFF),  # rows 1-4
]
GROUND, OUTLINE, SQUARE = 0, 1, 2
ROW_COLOURS = [3, 4, 5, 6]  # lime, aqua, yellow, fuchsia, as the game colours its numbers

PNG_SIZES = (16, 32, 64, 128)
SVG_SIZE = 128  # the SVG's own coordinate space: the 128-pixel layout, drawn as vectors

# Per size: the ground's margin before the first square, the gap between squares, a square's
# side, its outline's width, and how many pixels a pixel of the font takes (0: no digits, one
# pixel of colour in the middle instead). margin + 4 squares + 3 gaps fill the size, the rest of
# a pixel or two going to the margin after the last square.
LAYOUTS = {
    16: (0, 1, 3, 0, 0),
    32: (1, 2, 6, 0, 1),
    64: (1, 2, 14, 1, 2),
    128: (2, 4, 28, 1, 4),
}

# The digits, three columns by five rows ("1" two columns, as in a proportional face).
GLYPHS = {
    "0": ["111", "101", "101", "101", "111"],
    "1": ["01", "11", "01", "01", "01"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "001", "001", "001"],
    "8": ["111", "101", "111", "101", "111"],
    "9": ["111", "101", "111", "001", "111"],
}


def number_cells(text):
    """The font pixels of a number as (x, y) in font units, and its width and height."""
    cells, x = [], 0
    for digit in text:
        glyph = GLYPHS[digit]
        cells += [(x + gx, gy) for gy, line in enumerate(glyph) for gx, bit in enumerate(line) if bit == "1"]
        x += len(glyph[0]) + 1
    return cells, x - 1, 5


def board_rects(size):
    """The picture as rectangles (left, top, width, height, colour), painted in order."""
    margin, gap, side, outline, scale = LAYOUTS[size]
    rects = [(0, 0, size, size, GROUND)]
    for row in range(4):
        for col in range(4):
            left, top = margin + col * (side + gap), margin + row * (side + gap)
            if outline:
                rects.append((left, top, side, side, OUTLINE))
            rects.append((left + outline, top + outline, side - 2 * outline, side - 2 * outline, SQUARE))
            value = row * 4 + col + 1
            if value == 16:
                continue  # the blank
            colour = ROW_COLOURS[row]
            if scale == 0:
                rects.append((left + side // 2, top + side // 2, 1, 1, colour))
                continue
            cells, width, height = number_cells(str(value))
            x0 = left + (side - width * scale) // 2
            y0 = top + (side - height * scale) // 2
            rects += [(x0 + x * scale, y0 + y * scale, scale, scale, colour) for x, y in cells]
    return rects


def board_picture(size):
    """Rows of palette indices."""
    pixels = [[GROUND] * size for _ in range(size)]
    for left, top, width, height, colour in board_rects(size):
        for y in range(top, top + height):
            for x in range(left, left + width):
                pixels[y][x] = colour
    return pixels


def svg_picture(size):
    body = ""
    for x, y, w, h, index in board_rects(size):
        r, g, b = PALETTE[index]
        body += f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#{r:02x}{g:02x}{b:02x}"/>\n'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">\n{body}</svg>\n')


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def encode_png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b""
    for row in pixels:
        packed = bytes((row[i] << 4) | row[i + 1] for i in range(0, width, 2))
        raw += b"\x00" + packed
    header = struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0)  # 4-bit indexed
    palette = b"".join(bytes(c) for c in PALETTE)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"PLTE", palette) +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "resources" / "icons"
    out.mkdir(parents=True, exist_ok=True)
    for size in PNG_SIZES:
        (out / f"tilemoor-{size}.png").write_bytes(encode_png(board_picture(size)))
    (out / "tilemoor.svg").write_text(svg_picture(SVG_SIZE))


if __name__ == "__main__":
    main()
