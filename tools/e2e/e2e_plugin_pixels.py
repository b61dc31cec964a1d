#!/usr/bin/env python3
"""Checks that a plugin's shapes reached the map: the window grab taken after the plugin was
installed shows, where the grab taken before it did not, at least NEW_PIXELS pixels of the
sample plugin's colour (#4488FF, the overlays' default: its marker, circle rim, line and
region's border). Prints "ok DETAIL" or "fail DETAIL".
  e2e_plugin_pixels.py BEFORE.png AFTER.png"""
import os
import sys

from e2e_screen_checks import box, load

OVERLAY = (0x44, 0x88, 0xFF)
DISTANCE = 24
NEW_PIXELS = 150  # the 16 px marker alone has about 200


def main():
    before, after = sys.argv[1], sys.argv[2]
    (old,) = load(before, [(OVERLAY, DISTANCE)])
    (now,) = load(after, [(OVERLAY, DISTANCE)])
    new = sorted(set(now) - set(old))
    where = f"in {box(new)}" if new else "none"
    verdict = "ok" if len(new) >= NEW_PIXELS else "fail"
    print(f"{verdict} {len(new)} new pixels of #4488FF in {os.path.basename(after)} {where} "
          f"(at least {NEW_PIXELS}; {len(old)} in {os.path.basename(before)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
