#!/usr/bin/env python3
"""Checks a screenshot taken during an early warning: the shown report's kind badge
(#C2185B for a warning, #E8A33D for a forecast) and the P and S wave rings (#8DE9FF,
#FF7048) drawn around one centre, the epicentre.
  e2e_screen_checks.py [--prefix NAME] [--rings-only] IMAGE KIND     KIND: 警報 or 予報"""
import argparse
import subprocess
import sys

KIND_COLOURS = {"警報": (0xC2, 0x18, 0x5B), "予報": (0xE8, 0xA3, 0x3D)}
P_RING, S_RING = (0x8D, 0xE9, 0xFF), (0xFF, 0x70, 0x48)
BADGE_DISTANCE, RING_DISTANCE = 12, 24
BADGE_PIXELS, RING_PIXELS = 150, 150
CONCENTRIC_PX = 40


def report(name, passed, detail):
    print(f"check {name:<28} {'ok  ' if passed else 'FAIL'}  {detail}")
    return passed


def load(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          text=True, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    return width, height, rgb


def near(rgb, width, colour, distance):
    """The (x, y) of every pixel within `distance` of `colour`."""
    r0, g0, b0 = colour
    limit = distance * distance
    found = []
    for offset in range(0, len(rgb), 3):
        dr, dg, db = rgb[offset] - r0, rgb[offset + 1] - g0, rgb[offset + 2] - b0
        if dr * dr + dg * dg + db * db <= limit:
            pixel = offset // 3
            found.append((pixel % width, pixel // width))
    return found


def box(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def centre(points):
    """The median point: a ring's centre, little moved by a few stray pixels of its colour."""
    xs, ys = sorted(p[0] for p in points), sorted(p[1] for p in points)
    return xs[len(xs) // 2], ys[len(ys) // 2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", default="full")
    parser.add_argument("--rings-only", action="store_true")
    parser.add_argument("image")
    parser.add_argument("kind", choices=sorted(KIND_COLOURS))
    args = parser.parse_args()
    width, _, rgb = load(args.image)
    ok = True
    if not args.rings_only:
        badge = near(rgb, width, KIND_COLOURS[args.kind], BADGE_DISTANCE)
        colour = "#%02X%02X%02X" % KIND_COLOURS[args.kind]
        where = (f" in {box(badge)}" if badge else
                 ": no pixel of it on screen, so no early-warning panel shows the report")
        ok &= report(f"{args.prefix}.kind_badge", len(badge) >= BADGE_PIXELS,
                     f"{len(badge)} pixels of the {args.kind} badge colour {colour}{where} "
                     f"(at least {BADGE_PIXELS})")
    p_ring, s_ring = near(rgb, width, P_RING, RING_DISTANCE), near(rgb, width, S_RING, RING_DISTANCE)
    if len(p_ring) < RING_PIXELS or len(s_ring) < RING_PIXELS:
        ok &= report(f"{args.prefix}.wave_rings", False,
                     f"{len(p_ring)} P-ring and {len(s_ring)} S-ring pixels (at least {RING_PIXELS} each)")
    else:
        (px, py), (sx, sy) = centre(p_ring), centre(s_ring)
        apart = ((px - sx) ** 2 + (py - sy) ** 2) ** 0.5
        ok &= report(f"{args.prefix}.wave_rings", apart <= CONCENTRIC_PX,
                     f"{len(p_ring)} P-ring pixels around {(px, py)}, {len(s_ring)} S-ring pixels around "
                     f"{(sx, sy)}: {apart:.0f} px apart (at most {CONCENTRIC_PX})")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
