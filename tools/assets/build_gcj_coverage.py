#!/usr/bin/env python3
"""Builds assets/Resource/ditu-gcj-coverage.json: the areas where the street tile
service draws in GCJ-02 positions, as a JSON array of rings of [lon, lat] points.

The rings are the outlines of mainland China from Natural Earth 50m admin-0
(ADM0_A3 "CHN"); Hong Kong, Macao and Taiwan are features of their own there and
stay out. Python 3 standard library only.
"""
import json

import geo_tools as geo

SOURCE = geo.NE_GEOMETRY / "50m" / "cultural" / "ne_50m_admin_0_countries.json"
OUTPUT = geo.ROOT / "assets" / "Resource" / "ditu-gcj-coverage.json"


def main():
    features = [f for f in geo.read_json(SOURCE)["features"] if f["properties"]["ADM0_A3"] == "CHN"]
    if len(features) != 1:
        raise SystemExit(f"expected one CHN feature, found {len(features)}")
    rings = [[[round(lon, 5), round(lat, 5)] for lon, lat in ring]
             for polygon in geo.polygons_of(features[0]["geometry"]) for ring in polygon]
    OUTPUT.write_text(json.dumps(rings, separators=(",", ":")) + "\n", encoding="utf-8")
    OUTPUT.with_name(OUTPUT.name + ".SOURCE.txt").write_text(
        f"{OUTPUT.name}: built by tools/assets/build_gcj_coverage.py (do not edit by hand; rebuild instead).\n\n"
        "Inputs (../shared/data, see each folder's SOURCE.txt):\n"
        "  natural-earth/geometry-v4.0.0/50m/cultural/ne_50m_admin_0_countries.json   rings of ADM0_A3 \"CHN\"\n"
        "Attribution: Made with Natural Earth (public domain)\n", encoding="utf-8")
    print(f"{OUTPUT}: {len(rings)} rings, {sum(len(r) for r in rings)} points")


if __name__ == "__main__":
    main()
