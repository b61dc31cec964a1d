#!/usr/bin/env python3
"""Draws the 40 x 40 epicentre marker assets/img/Source-Copy.png.

A red ring around a red diagonal cross, both outlined in white over a soft
dark shadow, so the marker reads on dark land, bright rings and pale tiles
alike. Every pixel is the average of 8 x 8 samples; the PNG is written with
zlib (RGBA, 8 bits, no filter), so a rebuild gives the same bytes.

Usage: build_epicenter_marker.py
"""
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "assets" / "img" / "Source-Copy.png"

SIZE = 40
SAMPLES = 8
CENTRE = SIZE / 2.0
RING_RADIUS = 14.5
CROSS_HALF = 7.5  # half the diagonal's extent along each axis

RED = (0xE5, 0x1C, 0x23)
WHITE = (0xFF, 0xFF, 0xFF)
SHADOW = (0x00, 0x00, 0x00)

# Layers bottom to top: (colour, opacity, half width of the stroke in px).
LAYERS = [(SHADOW, 0.45, 4.6), (WHITE, 1.0, 3.2), (RED, 1.0, 1.7)]


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def distance_to_marker(x, y):
    ring = abs(math.hypot(x - CENTRE, y - CENTRE) - RING_RADIUS)
    lo, hi = CENTRE - CROSS_HALF, CENTRE + CROSS_HALF
    cross = min(distance_to_segment(x, y, lo, lo, hi, hi),
                distance_to_segment(x, y, lo, hi, hi, lo))
    return min(ring, cross)


def sample(x, y):
    """Premultiplied RGBA of one sample point, the layers composited over."""
    distance = distance_to_marker(x, y)
    r = g = b = a = 0.0
    for colour, opacity, half_width in LAYERS:
        if distance <= half_width:
            r = colour[0] / 255.0 * opacity + r * (1 - opacity)
            g = colour[1] / 255.0 * opacity + g * (1 - opacity)
            b = colour[2] / 255.0 * opacity + b * (1 - opacity)
            a = opacity + a * (1 - opacity)
    return r, g, b, a


def pixel(px, py):
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            values = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            for i in range(4):
                total[i] += values[i]
    count = SAMPLES * SAMPLES
    r, g, b, a = (v / count for v in total)
    if a <= 0:
        return bytes(4)
    # Straight (not premultiplied) alpha, as PNG stores it.
    return bytes(round(min(1.0, c / a) * 255) for c in (r, g, b)) + bytes([round(a * 255)])


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = [b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE)]
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_bytes(png(SIZE, SIZE, rows))
    print(f"wrote {OUTPUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
