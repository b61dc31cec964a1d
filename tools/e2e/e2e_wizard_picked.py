#!/usr/bin/env python3
"""Exits 0 once the setup wizard shows a picked place: the band under its map, where the
coordinate fields and the location line sit, differs between BEFORE.png, a grab of the window
taken before the click on the map, and AFTER.png, one taken since. Nothing else draws there
while the pointer rests on the map, so a change means the pick was applied. Exits 1 otherwise.
    e2e_wizard_picked.py BEFORE.png AFTER.png
"""
import sys

from e2e_land_pixel import load, scan

BAND = 100  # the fields and the location line below them


def main():
    width, height, before = load(sys.argv[1])
    after_width, after_height, after = load(sys.argv[2])
    if (after_width, after_height) != (width, height):
        print(f"the window changed size: {width}x{height} before, "
              f"{after_width}x{after_height} now", file=sys.stderr)
        return 1
    (left, _, right, bottom), _ = scan(width, height, before)
    if right < 0:
        print(f"no map in {sys.argv[1]}", file=sys.stderr)
        return 1
    for y in range(bottom + 1, min(height, bottom + 1 + BAND)):
        start, end = (y * width + left) * 3, (y * width + right + 1) * 3
        if before[start:end] != after[start:end]:
            return 0
    print(f"nothing changed under the map at {left}-{right}, {bottom + 1}..{bottom + BAND}",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
