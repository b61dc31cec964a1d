#!/usr/bin/env python3
"""Checks a screenshot of `make run` taken after the demo's fifth early warning, a 警報: the
home screen is on top, not the setup wizard, so the early-warning panel's header, its kind
icon and badge in #C2185B, shows at the top of the sidebar, the window's right-hand column
below the top bar.
  e2e_home_checks.py SCREENSHOT X Y WIDTH HEIGHT     the window's place on the screen"""
import argparse
import os
import sys

from e2e_screen_checks import BADGE_DISTANCE, BADGE_PIXELS, KIND_COLOURS, box, load, report

TOP_BAR = 56             # the top bar's height above the sidebar
SIDEBAR = 320            # the narrower of the sidebar's two widths
HEADER_BAND = 160        # the header's rows, from the sidebar's top, however the title wraps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("screenshot")
    parser.add_argument("geometry", nargs=4, type=int, metavar="X Y WIDTH HEIGHT")
    args = parser.parse_args()
    x, y, width, _ = args.geometry
    region = (x + width - SIDEBAR, y + TOP_BAR, x + width, y + TOP_BAR + HEADER_BAND)

    (red,) = load(args.screenshot, [(KIND_COLOURS["警報"], BADGE_DISTANCE)])
    inside = [(px, py) for px, py in red
              if region[0] <= px < region[2] and region[1] <= py < region[3]]
    where = (f"in {box(inside)}" if inside else
             f"none there ({len(red)} elsewhere): something covers the home screen")
    ok = report("make_run.home_on_top", len(inside) >= BADGE_PIXELS,
                f"{os.path.basename(args.screenshot)}: {len(inside)} pixels of the warning "
                f"header's #C2185B in the sidebar's top {region}, {where} "
                f"(at least {BADGE_PIXELS})")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
