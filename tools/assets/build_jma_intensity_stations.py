#!/usr/bin/env python3
"""Builds assets/layers/jma_intensity_stations.json, the positions of JMA's
seismic intensity stations, by which the station lines of JMA earthquake
reports are placed on the map.

[{"name": name, "lat": latitude, "lon": longitude}, ...] in the source's order,
one station a line. Names are written as JMA XML writes them (the source's
"name", unchanged); positions are the source's 0.01-degree texts as numbers.
Nothing else of the source (codes, kana, areas, operators) is kept.
"""
import json
import math
import sys

import geo_tools as geo

OUTPUT = geo.ROOT / "assets" / "layers" / "jma_intensity_stations.json"
SOURCE_NOTE = OUTPUT.with_name("jma_intensity_stations.SOURCE.txt")
EXPECTED_STATIONS = 4372

NOTE = """\
jma_intensity_stations.json: the positions of JMA's seismic intensity stations under the names JMA
XML reports give them: [{{"name", "lat", "lon"}}, ...] in the source's order, one station a line.
Built by tools/assets/build_jma_intensity_stations.py (do not edit by hand; rebuild instead).

Input (../shared/data, see the folder's SOURCE.txt):
  jma-intensity-stations/stations.json   JMA's intensity station list merged with the names of
                                          JMA's XML code table (PointSeismicIntensity), {count}
                                          stations; only name, lat and lon are kept
Positions: 0.01 degree as published (JGD2011, taken as WGS84).

Attribution:
  出典：気象庁ホームページ（震度観測点）を加工して作成
"""


def station_row(entry):
    name = entry["name"].strip()
    lat, lon = float(entry["lat"]), float(entry["lon"])
    if not name or not (math.isfinite(lat) and math.isfinite(lon)):
        raise ValueError(f"unusable station entry: {entry!r}")
    return {"name": name, "lat": lat, "lon": lon}


def main():
    entries = geo.read_json(geo.data_path("jma-intensity-stations", "stations.json"))
    rows = [station_row(entry) for entry in entries]
    if len(rows) != EXPECTED_STATIONS:
        print(f"expected {EXPECTED_STATIONS} stations, the source holds {len(rows)}",
              file=sys.stderr)
        return 1
    lines = [json.dumps(row, ensure_ascii=False, separators=(",", ":")) for row in rows]
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_text("[" + ",\n".join(lines) + "]\n", encoding="utf-8")
    SOURCE_NOTE.write_text(NOTE.format(count=f"{len(rows):,}"), encoding="utf-8")
    print(f"{OUTPUT.relative_to(geo.ROOT)}: {len(rows)} stations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
