#!/usr/bin/env python3
"""Writes the application icon into resources/icons/: 16-colour PNGs of 16 and 32 pixels (the
window's icons, built into the program), PNGs of 64 and 128 pixels and a scalable SVG (for
launchers and software centres, installed under the desktop id's name).

The picture is the board in miniature: fifteen tiles in their row colours on grey, with the
blank bottom right. Every size is drawn from the same layout. Deterministic; run it again after
changing the picture and commit the files.
"""
import pathlib
import struct
import zlib

# The classic 16-colour palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREY, SILVER, WHITE = 0, 8, 7, 15
ROW_COLOURS = [10, 14, 11, 13]  # lime, aqua, yellow, fuchsia, as the game colours its numbers


PNG_SIZES = (16, 32, 64, 128)
SVG_SIZE = 128  # the SVG's own coordinate space: the 128-pixel layout, drawn as vectors


def tiles(size):
    """The layout: (left, top, edge, colour, highlighted) of each of the 16 squares, each
    size // 4 - 1 pixels wide behind a one-pixel grey frame."""
    tile = size // 4 - 1
    for row in range(4):
        for col in range(4):
            colour = BLACK if (row, col) == (3, 3) else ROW_COLOURS[row]
            highlighted = colour != BLACK and tile >= 5  # a highlight on the larger tiles
            yield 1 + col * (tile + 1), 1 + row * (tile + 1), tile, colour, highlighted


def board_picture(size):
    """Rows of palette indices."""
    pixels = [[GREY] * size for _ in range(size)]
    for left, top, tile, colour, highlighted in tiles(size):
        for y in range(top, top + tile):
            for x in range(left, left + tile):
                pixels[y][x] = colour
        if highlighted:
            for x in range(left, left + tile):
                pixels[top][x] = WHITE
    return pixels


def svg_picture(size):
    def rect(x, y, w, h, index):
        r, g, b = PALETTE[index]
        return f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#{r:02x}{g:02x}{b:02x}"/>\n'

    body = rect(0, 0, size, size, GREY)
    for left, top, tile, colour, highlighted in tiles(size):
        body += rect(left, top, tile, tile, colour)
        if highlighted:
            body += rect(left, top, tile, 1, WHITE)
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
