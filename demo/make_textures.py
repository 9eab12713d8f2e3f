#!/usr/bin/env python3
"""Draws the demo's textures: an atlas of sprites and a background tile, as PNG files."""
import math
import struct
import zlib
from pathlib import Path


def png(path, width, height, pixel):
    """Writes an RGBA PNG whose pixel (x, y) is pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                           chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(v)))


def ball(x, y, cx, cy, r, colour):
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    if d > r:
        return None
    light = 1.0 - 0.6 * math.hypot(x - (cx - r / 3), y - (cy - r / 3)) / (2 * r)
    alpha = 255 if d < r - 1 else clamp(255 * (r - d))
    return tuple(clamp(c * light) for c in colour) + (alpha,)


def star(x, y, cx, cy, r):
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    angle = math.atan2(dy, dx)
    edge = r * (0.55 + 0.45 * abs(math.cos(2.5 * angle)))
    d = math.hypot(dx, dy)
    return (255, 220, 80, 255) if d <= edge else None


def atlas(x, y):
    # 64 by 64 cells: ball, star, button, ring, then a wide bar below.
    cell, cy = x // 64, y // 64
    lx, ly = x % 64, y % 64
    if cy == 0 and cell == 0:
        return ball(lx, ly, 32, 32, 30, (90, 170, 255)) or (0, 0, 0, 0)
    if cy == 0 and cell == 1:
        return star(lx, ly, 32, 32, 31) or (0, 0, 0, 0)
    if cy == 0 and cell == 2:
        inside = 4 <= lx < 60 and 16 <= ly < 48
        border = inside and (lx < 7 or lx >= 57 or ly < 19 or ly >= 45)
        return (240, 240, 240, 255) if border else (60, 160, 80, 255) if inside else (0, 0, 0, 0)
    if cy == 0 and cell == 3:
        d = math.hypot(lx + 0.5 - 32, ly + 0.5 - 32)
        return (255, 255, 255, 255) if 22 <= d <= 30 else (0, 0, 0, 0)
    if cy == 1:
        return (clamp(x), clamp(128 + ly * 2), 200, 255) if 8 <= ly < 56 else (0, 0, 0, 0)
    return (0, 0, 0, 0)


def tile(x, y):
    checker = ((x // 16) + (y // 16)) % 2
    return (40, 44, 60, 255) if checker else (48, 54, 74, 255)


if __name__ == "__main__":
    folder = Path(__file__).parent / "data" / "Textures"
    folder.mkdir(parents=True, exist_ok=True)
    png(folder / "atlas.png", 256, 128, atlas)
    png(folder / "tile.png", 32, 32, tile)
