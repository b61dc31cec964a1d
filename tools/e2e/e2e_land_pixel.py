#!/usr/bin/env python3
"""Prints "X Y", the screen point of the land pixel nearest the centre of the map in a
screenshot of the setup wizard, or exits 1 when the shot shows no map with land.

The map's sea is pure black and only the map draws it, so the black pixels bound the map; land
is the map's land grey (#3C3C3C) under the picking tint (black at 0x30), about #313131. Only a
pixel amid land counts: smoothed edges pass through that grey too, such as the rim of the
picking banner over the quake's markers while the land is still loading, or the coastlines of
the home screen's map before the wizard covers it, and a click there never reaches the
wizard's map.
    e2e_land_pixel.py SHOT.png
"""
import subprocess
import sys

from e2e_ppm import read_ppm

LAND = round(0x3C * (1 - 0x30 / 255))
TOLERANCE = 3
AMID = 2  # land this many pixels around the point, every way


def load(path):
    return read_ppm(subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                                   capture_output=True).stdout)


def scan(width, height, pixels):
    """The map's bounds (left, top, right, bottom; right -1 without a map) and its land pixels."""
    left, top, right, bottom = width, height, -1, -1
    land = set()
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if r == g == b == 0:
                left, top = min(left, x), min(top, y)
                right, bottom = max(right, x), max(bottom, y)
            elif r == g == b and abs(r - LAND) <= TOLERANCE:
                land.add((x, y))
    return (left, top, right, bottom), land


def main():
    (left, top, right, bottom), land = scan(*load(sys.argv[1]))
    if right < 0:
        print("no map in the shot", file=sys.stderr)
        return 1
    cx, cy = (left + right) / 2, (top + bottom) / 2
    inside = [(x, y) for x, y in land if left < x < right and top < y < bottom and
              all((x + dx, y + dy) in land
                  for dx in range(-AMID, AMID + 1) for dy in range(-AMID, AMID + 1))]
    if not inside:
        print(f"no land in the map at {left},{top}-{right},{bottom}", file=sys.stderr)
        return 1
    x, y = min(inside, key=lambda p: (p[0] - cx) ** 2 + (p[1] - cy) ** 2)
    print(x, y)
    return 0


if __name__ == "__main__":
    sys.exit(main())
