#!/usr/bin/env python3
"""Writes the application icon as 16-colour PNGs (32 x 32 and 16 x 16) into resources/icons/.

The picture is the board in miniature: fifteen tiles in their row colours on grey, with the
blank bottom right. Deterministic; run it again after changing the picture and commit the PNGs.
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


def board_picture(size):
    """Rows of palette indices: a grey frame and 4 x 4 tiles of size // 4 - 1 pixels."""
    tile = size // 4 - 1
    pixels = [[GREY] * size for _ in range(size)]
    for row in range(4):
        for col in range(4):
            colour = BLACK if (row, col) == (3, 3) else ROW_COLOURS[row]
            left, top = 1 + col * (tile + 1), 1 + row * (tile + 1)
            for y in range(top, top + tile):
                for x in range(left, left + tile):
                    pixels[y][x] = colour
            if colour != BLACK and tile >= 5:  # a highlight on the larger tiles
                for x in range(left, left + tile):
                    pixels[top][x] = WHITE
    return pixels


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
    for size in (32, 16):
        (out / f"tilemoor-{size}.png").write_bytes(encode_png(board_picture(size)))


if __name__ == "__main__":
    main()
