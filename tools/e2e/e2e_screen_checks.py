#!/usr/bin/env python3
"""Checks two screenshots taken during an early warning: the shown report's kind badge
(#C2185B for a warning, #E8A33D for a forecast) in the earlier one, and in both the P and S
wave rings (#8DE9FF, #FF7048) drawn as circles around the epicentre marker, both larger in
the later one.
  e2e_screen_checks.py [--prefix NAME] EARLIER[,LATER_TRY...] LATER KIND     KIND: 警報 or 予報
The earlier screenshot may name further tries, taken a little later each: the map flies to the
epicentre first (650 ms), and a loaded machine may show its end late; the first try that shows
both rings counts.
A ring is told from other things of its colour (the countdown card's S-wave figures, say) by
its shape: its pixels lie at one distance from the epicentre marker, all around it. Radii are
compared as fractions of the distance from the epicentre to the home marker, so a camera that
zooms out between the screenshots does not hide the growth."""
import argparse
import math
import os
import subprocess
import sys

KIND_COLOURS = {"警報": (0xC2, 0x18, 0x5B), "予報": (0xE8, 0xA3, 0x3D)}
P_RING, S_RING = (0x8D, 0xE9, 0xFF), (0xFF, 0x70, 0x48)
EPICENTRE, HOME = (0xE5, 0x1C, 0x23), (0xB5, 0xC4, 0xFF)
BADGE_DISTANCE, RING_DISTANCE, MARKER_DISTANCE = 12, 24, 30
BADGE_PIXELS = 150
MARKER_PIXELS, MARKER_RADIUS = 40, 16  # both markers are discs about 28 px across
RING_BAND = 6       # px either side of the ring's radius
RING_PIXELS = 80    # in the band
SECTORS, RING_SECTORS = 12, 6  # the band's pixels must fill half of the 30° sectors
SETTLED_PX = 40     # the later report may move the epicentre by a few km
GROWTH = 1.05       # the later radius, relative to the home distance, at least this much larger


def report(name, passed, detail):
    print(f"check {name:<28} {'ok  ' if passed else 'FAIL'}  {detail}")
    return passed


def load(path, colours):
    """For each (colour, distance): the (x, y) of every pixel within that distance of it."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          text=True, check=True).stdout.split()
    width = int(size[0])
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    wanted = [(r, g, b, d * d, []) for (r, g, b), d in colours]
    for offset in range(0, len(rgb), 3):
        red, green, blue = rgb[offset], rgb[offset + 1], rgb[offset + 2]
        for r0, g0, b0, limit, found in wanted:
            dr, dg, db = red - r0, green - g0, blue - b0
            if dr * dr + dg * dg + db * db <= limit:
                pixel = offset // 3
                found.append((pixel % width, pixel // width))
    return [found for *_, found in wanted]


def box(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def marker(points):
    """The centre of the densest disc of the marker's colour, or None when there is none."""
    cell = MARKER_RADIUS
    counts = {}
    for x, y in points:
        key = (x // cell, y // cell)
        counts[key] = counts.get(key, 0) + 1
    best, best_count = None, 0
    for cx, cy in counts:
        total = sum(counts.get((cx + i, cy + j), 0) for i in (-1, 0, 1) for j in (-1, 0, 1))
        if total > best_count:
            best, best_count = (cx, cy), total
    if best is None:
        return None
    near = [(x, y) for x, y in points
            if abs(x // cell - best[0]) <= 1 and abs(y // cell - best[1]) <= 1]
    if len(near) < MARKER_PIXELS:
        return None
    return sum(p[0] for p in near) / len(near), sum(p[1] for p in near) / len(near)


def ring(points, centre):
    """(radius, pixels in the band, sectors filled) of the circle around `centre` that the
    points draw, or None when they draw none."""
    cx, cy = centre
    by_radius = {}
    polar = []
    for x, y in points:
        r = math.hypot(x - cx, y - cy)
        if r <= MARKER_RADIUS:
            continue
        polar.append((r, math.atan2(y - cy, x - cx)))
        by_radius[int(r)] = by_radius.get(int(r), 0) + 1
    if not polar:
        return None
    radius = max(by_radius, key=lambda r: sum(by_radius.get(r + i, 0)
                                              for i in range(-RING_BAND, RING_BAND + 1)))
    band = [a for r, a in polar if abs(r - radius) <= RING_BAND]
    sectors = {int((a + math.pi) / (2 * math.pi) * SECTORS) % SECTORS for a in band}
    if len(band) < RING_PIXELS or len(sectors) < RING_SECTORS:
        return None
    return radius, len(band), len(sectors)


def rings(path, settled_at=None):
    """The rings of one screenshot: (detail, {"P": radius / home distance, "S": ...}, epicentre)
    or (detail, None, epicentre). With `settled_at`, the epicentre must lie within SETTLED_PX
    of it: a map still flying there compares nothing."""
    p_pixels, s_pixels, epicentre_pixels, home_pixels = load(
        path, [(P_RING, RING_DISTANCE), (S_RING, RING_DISTANCE),
               (EPICENTRE, MARKER_DISTANCE), (HOME, MARKER_DISTANCE)])
    epicentre, home = marker(epicentre_pixels), marker(home_pixels)
    if epicentre is None or home is None:
        return f"no {'epicentre' if epicentre is None else 'home'} marker", None, epicentre
    home_px = math.hypot(home[0] - epicentre[0], home[1] - epicentre[1])
    at = f"epicentre at ({epicentre[0]:.0f}, {epicentre[1]:.0f}), home {home_px:.0f} px away"
    if settled_at is not None and math.hypot(epicentre[0] - settled_at[0],
                                             epicentre[1] - settled_at[1]) > SETTLED_PX:
        return f"{at}: the map is still on its way there", None, epicentre
    found = {}
    parts = []
    for name, pixels in (("P", p_pixels), ("S", s_pixels)):
        circle = ring(pixels, epicentre)
        if circle is None:
            parts.append(f"no {name} ring around it ({len(pixels)} pixels of its colour)")
            continue
        radius, count, sectors = circle
        found[name] = radius / home_px
        parts.append(f"{name} ring r={radius} px ({count} px in {sectors}/{SECTORS} sectors)")
    detail = f"{at}: " + ", ".join(parts)
    return detail, found if len(found) == 2 else None, epicentre


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", default="full")
    parser.add_argument("earlier")
    parser.add_argument("later")
    parser.add_argument("kind", choices=sorted(KIND_COLOURS))
    args = parser.parse_args()

    tries = args.earlier.split(",")
    # The report's badge is on screen in the first seconds after the warning arrived: the first
    # screenshot that shows it counts, as for the rings, since a loaded machine paints late.
    for shot in tries:
        (badge,) = load(shot, [(KIND_COLOURS[args.kind], BADGE_DISTANCE)])
        if len(badge) >= BADGE_PIXELS:
            break
    colour = "#%02X%02X%02X" % KIND_COLOURS[args.kind]
    where = (f" in {box(badge)}" if badge else
             ": no pixel of it on screen, so no early-warning panel shows the report")
    ok = report(f"{args.prefix}.kind_badge", len(badge) >= BADGE_PIXELS,
                f"{os.path.basename(shot)}: {len(badge)} pixels of the {args.kind} badge colour "
                f"{colour}{where} (at least {BADGE_PIXELS})")

    later_detail, later, settled_at = rings(args.later)
    for path in tries:
        detail, earlier, _ = rings(path, settled_at)
        if earlier is not None:
            break
    ok &= report(f"{args.prefix}.wave_rings_earlier", earlier is not None,
                 f"{path.rsplit('/', 1)[-1]}: {detail}")
    ok &= report(f"{args.prefix}.wave_rings_later", later is not None,
                 f"{args.later.rsplit('/', 1)[-1]}: {later_detail}")
    shots = [earlier, later]
    if shots[0] is not None and shots[1] is not None:
        grown = {name: shots[1][name] / shots[0][name] for name in ("P", "S")}
        ok &= report(f"{args.prefix}.wave_rings_grow", min(grown.values()) >= GROWTH,
                     "radii relative to the home distance grew by "
                     + ", ".join(f"{name} ×{factor:.2f}" for name, factor in grown.items())
                     + f" (at least ×{GROWTH})")
    else:
        ok &= report(f"{args.prefix}.wave_rings_grow", False, "a screenshot lacks a ring")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
