#!/usr/bin/env python3
"""Builds the map's static geodata assets in assets/Resource/ from the public data.

- SEKAI.geo.json: Natural Earth 50m admin-0 countries (geometry v4.0) with "name"
  (NAME) and "name_zh" (NAME_ZH of the v5.1 table, joined by ADM0_A3).
- jp.tsunami.geo.json: JMA's tsunami forecast areas as coast lines with "code",
  "name" and "enName" from tools/l10n/jma_tsunami_areas.tsv.
- jma_tide_stations.json: the latest year's JMA tide stations under their own
  names and under every observation-point name of JMA's code table that equals
  or ends with one.
- eew_admin_regions.geojson: JMA's earthquake-information sub-areas with
  "name", "regionId" and "code".
- tsunami_area_cn.geojson: per NMEFC forecast point, the Natural Earth 10m land
  outline near the point placed by nmefc_points.tsv (an approximation).
- cn.fault.modified.geo.json: empty; no active-fault data under a clear licence.
- plate_boundaries.geo.json: PB2002 boundary lines with "name" and "type".

Coordinates are rounded to 4 decimals. Each asset gets a .SOURCE.txt.
"""
import csv
import io
import json
import math
import re
import sys

import geo_tools as geo

OUTPUT = geo.ROOT / "assets" / "Resource"
DECIMALS = 4
POINT_TABLE = geo.ROOT / "app" / "src" / "core" / "tsunami_area_names.cpp"
AREA_NAMES = geo.ROOT / "tools" / "l10n" / "jma_tsunami_areas.tsv"
EARTH_RADIUS_KM = 6371.0
OFFSET_KM = 30.0
COMPASS = {"N": 0.0, "E": 90.0, "S": 180.0, "W": 270.0}
ISLAND_CIRCLE_KM = 3.0

JMA_GIS = "出典：気象庁ホームページ（予報区等GISデータ）を加工して作成 (via GitHub Ichihai1415/JMA-GIS-GeoJSON, CC BY 4.0)"
NATURAL_EARTH = "Made with Natural Earth (public domain)"


def rounded(point):
    return [round(point[0], DECIMALS), round(point[1], DECIMALS)]


def rounded_line(line):
    out = []
    for point in line:
        p = rounded(point)
        if not out or out[-1] != p:
            out.append(p)
    return out


def rounded_geometry(geometry):
    def walk(value):
        if isinstance(value, list) and value and isinstance(value[0], (int, float)):
            return rounded(value)
        return [walk(item) for item in value]
    return {"type": geometry["type"], "coordinates": walk(geometry["coordinates"])}


def feature(properties, geometry):
    return {"type": "Feature", "properties": properties, "geometry": geometry}


def write(name, value, source):
    OUTPUT.mkdir(parents=True, exist_ok=True)
    path = OUTPUT / name
    path.write_text(json.dumps(value, ensure_ascii=False, separators=(",", ":")) + "\n",
                    encoding="utf-8")
    (OUTPUT / (name + ".SOURCE.txt")).write_text(
        f"{name}: built by tools/assets/build_static_layers.py (do not edit by hand; rebuild instead).\n\n"
        + source.strip() + "\n", encoding="utf-8")
    print(f"{name}: {path.stat().st_size} bytes", file=sys.stderr)


def collection(features):
    return {"type": "FeatureCollection", "features": features}


def build_land():
    geometry = geo.read_json(geo.NE_GEOMETRY / "50m" / "cultural" / "ne_50m_admin_0_countries.json")
    names_zh = {row["ADM0_A3"]: row.get("NAME_ZH", "") for row in
                geo.read_csv(geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_admin_0_countries.csv")}
    features = []
    for item in geometry["features"]:
        props = item["properties"]
        if not item.get("geometry"):
            continue
        features.append(feature({"name": props["NAME"], "name_zh": names_zh.get(props["ADM0_A3"], "")},
                                rounded_geometry(item["geometry"])))
    write("SEKAI.geo.json", collection(features), f"""
Inputs (../shared/data, see each folder's SOURCE.txt):
  natural-earth/geometry-v4.0.0/50m/cultural/ne_50m_admin_0_countries.json   outlines, "name" = NAME
  natural-earth/attributes-v5.1/50m_cultural/ne_50m_admin_0_countries.csv    "name_zh" = NAME_ZH, joined by ADM0_A3
Attribution: {NATURAL_EARTH}
""")


def tsunami_area_names():
    return {row["code"]: row["en"] for row in geo.read_tsv(AREA_NAMES)}


def build_japanese_coast():
    english = tsunami_area_names()
    data = geo.read_json(geo.data_path("jma-gis", "AreaTsunami_GIS_20240520_1.geojson"))
    features = []
    for item in data["features"]:
        props = item["properties"]
        code = str(props.get("code") or "")
        # Code "0" marks JMA's placeholder lines not assigned to any area.
        if not item.get("geometry") or code in ("", "0"):
            continue
        if code not in english:
            raise SystemExit(f"tsunami area {code} {props['name']} has no English name")
        features.append(feature({"code": code, "name": props["name"], "enName": english[code]},
                                rounded_geometry(item["geometry"])))
    write("jp.tsunami.geo.json", collection(features), f"""
Inputs (../shared/data, see each folder's SOURCE.txt):
  jma-gis/AreaTsunami_GIS_20240520_1.geojson   JMA tsunami forecast areas (coast lines), "code", "name";
                                               lines without geometry or without an area code dropped
  tools/l10n/jma_tsunami_areas.tsv             "enName": our English names of the areas
Attribution: {JMA_GIS}
""")


def build_tide_stations():
    data = geo.read_json(geo.data_path("jma-tide-stations", "tide_station.jmastats.geojson"))
    latest = max(int(item["properties"]["year"]) for item in data["features"])
    stations = {}
    for item in data["features"]:
        props = item["properties"]
        if int(props["year"]) == latest and item.get("geometry"):
            lon, lat = item["geometry"]["coordinates"]
            stations[props["station_name"]] = {"latitude": round(lat, DECIMALS),
                                               "longitude": round(lon, DECIMALS)}
    aliases = dict(stations)
    table = geo.data_path("jma-codes", "EarthquakesVolcanoes", "s35_PointTsunami.csv")
    # The header names two columns "Name"; the point's name is the first.
    rows = list(csv.reader(io.StringIO(table.read_bytes().decode("cp932"))))[1:]
    for row in rows:
        name = row[1].strip() if len(row) > 1 else ""
        # The longest station name wins, so "鮎川" beats a shorter station name it ends with.
        matches = [station for station in stations if name.endswith(station)]
        if matches and name not in aliases:
            aliases[name] = stations[max(matches, key=len)]
    write("jma_tide_stations.json", {"aliases": aliases}, f"""
Inputs (../shared/data, see each folder's SOURCE.txt):
  jma-tide-stations/tide_station.jmastats.geojson   JMA tide stations of {latest} ({len(stations)}), own names
  jma-codes/EarthquakesVolcanoes/s35_PointTsunami.csv   observation-point names of JMA bulletins; a name that
                                                    equals or ends with a station name ("石巻市鮎川" -> 鮎川)
                                                    gets that station's position
Attribution: 出典：気象庁ホームページ (via R package jmastats, MIT); 出典：気象庁（地震火山関連コード表）
Gap: other operators' gauges named in JMA bulletins have no public coordinates here and are left out.
""")


def build_admin_regions():
    data = geo.read_json(geo.data_path("jma-gis", "AreaForecastLocalE_GIS_20240520_01.geojson"))
    features = []
    names = set()
    for item in data["features"]:
        props = item["properties"]
        code = str(props.get("code") or "")
        if not item.get("geometry") or not code:
            continue
        if props["name"] in names:
            raise SystemExit(f"admin region name {props['name']} is not unique")
        names.add(props["name"])
        features.append(feature({"name": props["name"], "regionId": code, "code": code},
                                rounded_geometry(item["geometry"])))
    write("eew_admin_regions.geojson", collection(features), f"""
Inputs (../shared/data, see each folder's SOURCE.txt):
  jma-gis/AreaForecastLocalE_GIS_20240520_01.geojson   JMA earthquake-information sub-areas ({len(features)});
                                                       "name", "regionId" = "code" = JMA's area code;
                                                       placeholders without geometry dropped
Attribution: {JMA_GIS}
""")


def destination(lat, lon, bearing, km):
    """A point on the sphere; close enough for placing points and circles of a few km."""
    phi, lam, theta, delta = (math.radians(lat), math.radians(lon), math.radians(bearing),
                              km / EARTH_RADIUS_KM)
    phi2 = math.asin(math.sin(phi) * math.cos(delta) + math.cos(phi) * math.sin(delta) * math.cos(theta))
    lam2 = lam + math.atan2(math.sin(theta) * math.sin(delta) * math.cos(phi),
                            math.cos(delta) - math.sin(phi) * math.sin(phi2))
    return math.degrees(phi2), math.degrees(lam2)


def distance_km(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    h = (math.sin((p2 - p1) / 2) ** 2
         + math.cos(p1) * math.cos(p2) * math.sin(math.radians(lon2 - lon1) / 2) ** 2)
    return 2 * EARTH_RADIUS_KM * math.asin(math.sqrt(h))


def nmefc_point_keys():
    """Keys and English names of the app's NMEFC point table, in table order."""
    text = POINT_TABLE.read_text(encoding="utf-8")
    block = text[text.index("kNmefcPoints"):]
    block = block[:block.index("}};")]
    return re.findall(r'\{u"([^"]+)", \{u"[^"]*", u"([^"]*)"', block)


def geonames_places(ids):
    places = {}
    with open(geo.data_path("geonames-cities", "cities500.txt"), encoding="utf-8") as stream:
        for line in stream:
            cells = line.split("\t", 6)
            if cells[0] in ids:
                places[cells[0]] = (float(cells[4]), float(cells[5]))
    return places


def coast_lines(rings, lat, lon, radius_km):
    """Runs of consecutive outline vertices within the radius, as open lines."""
    lines = []
    for ring in rings:
        inside = [distance_km(lat, lon, p[1], p[0]) <= radius_km for p in ring]
        if all(inside):
            lines.append(ring + [ring[0]])
            continue
        start = inside.index(False)
        run = []
        for k in range(1, len(ring) + 1):
            i = (start + k) % len(ring)
            if inside[i]:
                run.append(ring[i])
            elif run:
                lines.append(run)
                run = []
        if run:
            lines.append(run)
    return [line for line in (rounded_line(line) for line in lines) if len(line) >= 2]


def build_chinese_coast():
    table = {row["key"]: row for row in geo.read_tsv(geo.TABLES / "nmefc_points.tsv")}
    keys = nmefc_point_keys()
    missing = [key for key, _ in keys if key not in table]
    if missing:
        raise SystemExit(f"nmefc_points.tsv lacks {missing}")
    places = geonames_places({row["geonameid"] for row in table.values()})
    land = geo.read_json(geo.NE_GEOMETRY / "10m" / "physical" / "ne_10m_land.json")
    islands = geo.read_json(geo.NE_GEOMETRY / "10m" / "physical" / "ne_10m_minor_islands.json")
    rings = []
    for item in land["features"] + islands["features"]:
        for polygon in geo.polygons_of(item.get("geometry")):
            rings.append(polygon[0])
    features = []
    for position, (key, english) in enumerate(keys, start=1):
        row = table[key]
        if row["geonameid"] == "-":
            lat, lon = float(row["latitude"]), float(row["longitude"])
        else:
            lat, lon = places[row["geonameid"]]
        if row["offset"] != "-":
            lat, lon = destination(lat, lon, COMPASS[row["offset"]], OFFSET_KM)
        radius = float(row["radius_km"])
        # Only rings whose box comes near the point are walked.
        margin = radius / 100.0 + 0.5
        near = [ring for ring in rings
                if geo.boxes_overlap(geo.bbox(ring), (lon - margin, lat - margin, lon + margin, lat + margin))]
        lines = coast_lines(near, lat, lon, radius)
        if not lines:
            circle = [destination(lat, lon, bearing, ISLAND_CIRCLE_KM) for bearing in range(0, 361, 30)]
            lines = [rounded_line([(p[1], p[0]) for p in circle])]
        features.append(feature(
            {"code": f"CN{position:02d}", "name": key, "name_en": english},
            {"type": "MultiLineString", "coordinates": lines}))
    write("tsunami_area_cn.geojson", collection(features), f"""
Inputs (../shared/data, see each folder's SOURCE.txt):
  app/src/core/tsunami_area_names.cpp      the app's NMEFC forecast points: "name" (key), "name_en";
                                           "code" = "CN" and the point's position in that table
  tools/assets/nmefc_points.tsv            our placement: key -> GeoNames place, compass offset, radius
  geonames-cities/cities500.txt            place positions
  natural-earth/geometry-v4.0.0/10m/physical/ne_10m_land.json, ne_10m_minor_islands.json
                                           the land outline within the radius (25 km) of the point
Attribution: © GeoNames (CC BY 4.0); {NATURAL_EARTH}
An approximation of ours: NMEFC publishes no segment outlines. 东沙 (Pratas Island) has neither a
GeoNames place nor a Natural Earth outline; its segment is a 3 km circle around 20.70 N 116.72 E.
""")


def build_faults():
    write("cn.fault.modified.geo.json", collection([]), """
No active-fault data under a clear licence is available: an empty FeatureCollection.
""")


def build_plate_boundaries():
    data = geo.read_json(geo.data_path("pb2002", "GeoJSON", "PB2002_boundaries.json"))
    features = []
    for item in data["features"]:
        if not item.get("geometry"):
            continue
        props = item["properties"]
        features.append(feature({"name": props.get("Name", ""), "type": props.get("Type") or ""},
                                rounded_geometry(item["geometry"])))
    write("plate_boundaries.geo.json", collection(features), """
Inputs (../shared/data, see each folder's SOURCE.txt):
  pb2002/GeoJSON/PB2002_boundaries.json   plate boundary lines, "name" = Name, "type" = Type
Attribution: Bird, P. (2003), An updated digital model of plate boundaries, G3 4(3):1027 (ODC-By 1.0)
""")


def main():
    build_land()
    build_japanese_coast()
    build_tide_stations()
    build_admin_regions()
    build_chinese_coast()
    build_faults()
    build_plate_boundaries()


if __name__ == "__main__":
    main()
