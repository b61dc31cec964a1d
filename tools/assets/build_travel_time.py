#!/usr/bin/env python3
"""Builds the two travel-time assets from JMA's published JMA2001 table.

assets/data/tjma2001.txt   the table unchanged (read by the app's own lookup)
assets/js/traveltime.txt   the same lines under one header line (the core's
                           reader skips its first line)
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE = ROOT.parent / "shared" / "data" / "jma2001" / "tjma2001.txt"
HEADER = "# JMA2001 travel times: P t_p S t_s depth_km distance_km (source: Japan Meteorological Agency)\n"


def main() -> int:
    source = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else SOURCE
    table = source.read_bytes()
    (ROOT / "assets" / "data").mkdir(parents=True, exist_ok=True)
    (ROOT / "assets" / "js").mkdir(parents=True, exist_ok=True)
    (ROOT / "assets" / "data" / "tjma2001.txt").write_bytes(table)
    (ROOT / "assets" / "js" / "traveltime.txt").write_bytes(HEADER.encode() + table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
