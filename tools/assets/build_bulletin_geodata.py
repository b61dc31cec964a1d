#!/usr/bin/env python3
"""Builds the coast and area geometry that official bulletins refer to, in
assets/Resource/ as gzip-compressed GeoJSON:

- noaa_tsunami_countries.geojson.gz: Natural Earth 50m coastline runs, each
  assigned to the 50m admin-0 country whose outline lies nearest to it, one
  MultiLineString per country; "code" = ADM0_A3, "aliases" = the upper-case
  NAME, NAME_LONG, ADMIN, FORMAL_EN and the v5.1 NAME_EN, without repeats.
- noaa_tsunami_zones.geojson.gz: an empty collection. The NWS coastal forecast
  zone outlines have no public source here, so US zones are never drawn.
- jma_forecast_local_areas.geojson.gz: JMA's earthquake-information sub-areas
  (the areas early warnings name by code), "code" and "name" only.

Coordinates are rounded to 4 decimals. Python 3 standard library only.
"""
import gzip
import json
import math

import geo_tools as geo

COUNTRIES = geo.NE_GEOMETRY / "50m" / "cultural" / "ne_50m_admin_0_countries.json"
COASTLINE = geo.NE_GEOMETRY / "50m" / "physical" / "ne_50m_coastline.json"
COUNTRY_NAMES = geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_admin_0_countries.csv"
JMA_AREAS = geo.data_path("jma-gis", "AreaForecastLocalE_GIS_20240520_01.geojson")
OUT = geo.ROOT / "assets" / "Resource"

DECIMALS = 4
CELL = 0.5  # degrees of the nearest-vertex grid
JMA_ATTRIBUTION = ("出典：気象庁ホームページ（予報区等GISデータ）を加工して作成 "
                   "(via GitHub Ichihai1415/JMA-GIS-GeoJSON, CC BY 4.0)")


def write_gzip_json(path, collection):
    text = json.dumps(collection, ensure_ascii=False, separators=(",", ":")) + "\n"
    # A fixed mtime keeps rebuilds byte-identical.
    path.write_bytes(gzip.compress(text.encode("utf-8"), compresslevel=9, mtime=0))


def write_source(path, lines):
    path.with_name(path.name + ".SOURCE.txt").write_text(
        f"{path.name}: built by tools/assets/build_bulletin_geodata.py (do not edit by hand; "
        "rebuild instead).\n\n" + "\n".join(lines) + "\n", encoding="utf-8")


def rounded(point):
    return [round(point[0], DECIMALS), round(point[1], DECIMALS)]


class NearestCountry:
    """The country of the outline vertex nearest to a point, on a grid of cells."""

    def __init__(self, countries):
        self._cells = {}
        for index, feature in enumerate(countries):
            for polygon in geo.polygons_of(feature["geometry"]):
                for ring in polygon:
                    for lon, lat in ring:
                        self._cells.setdefault(self._cell(lon, lat), []).append((lon, lat, index))

    @staticmethod
    def _cell(lon, lat):
        return math.floor(lon / CELL), math.floor(lat / CELL)

    def __call__(self, lon, lat):
        cx, cy = self._cell(lon, lat)
        for reach in range(1, 12):
            best, best_d = None, None
            for x in range(cx - reach, cx + reach + 1):
                for y in range(cy - reach, cy + reach + 1):
                    for vx, vy, index in self._cells.get((x, y), ()):
                        d = (vx - lon) ** 2 + (vy - lat) ** 2
                        if best_d is None or d < best_d:
                            best, best_d = index, d
            # A hit within the inner cells is the nearest; one further out may not be.
            if best is not None and math.sqrt(best_d) <= (reach - 0.5) * CELL:
                return best
        return best


def coast_runs(line, nearest):
    """The line cut where its nearest country changes; runs share their joints."""
    owners = [nearest(lon, lat) for lon, lat in line]
    runs = []
    start = 0
    for i in range(1, len(line)):
        if owners[i] != owners[start]:
            runs.append((owners[start], line[start:i + 1]))
            start = i
    runs.append((owners[start], line[start:]))
    return [(owner, run) for owner, run in runs if owner is not None and len(run) >= 2]


def build_countries():
    countries = geo.read_json(COUNTRIES)["features"]
    names_en = {row["ADM0_A3"]: row.get("NAME_EN", "") for row in geo.read_csv(COUNTRY_NAMES)}
    nearest = NearestCountry(countries)
    lines = {}
    for feature in geo.read_json(COASTLINE)["features"]:
        geometry = feature["geometry"]
        parts = ([geometry["coordinates"]] if geometry["type"] == "LineString"
                 else geometry["coordinates"])
        for line in parts:
            for owner, run in coast_runs(line, nearest):
                lines.setdefault(owner, []).append([rounded(p) for p in run])
    features = []
    for index, country in enumerate(countries):
        if index not in lines:
            continue
        props = country["properties"]
        aliases = []
        for name in (props.get("NAME"), props.get("NAME_LONG"), props.get("ADMIN"),
                     props.get("FORMAL_EN"), names_en.get(props["ADM0_A3"])):
            alias = (name or "").strip().upper()
            if alias and alias not in aliases:
                aliases.append(alias)
        features.append({"type": "Feature",
                         "properties": {"code": props["ADM0_A3"], "aliases": aliases},
                         "geometry": {"type": "MultiLineString", "coordinates": lines[index]}})
    path = OUT / "noaa_tsunami_countries.geojson.gz"
    write_gzip_json(path, {"type": "FeatureCollection", "features": features})
    write_source(path, [
        "Inputs (../shared/data, see each folder's SOURCE.txt):",
        "  natural-earth/geometry-v4.0.0/50m/physical/ne_50m_coastline.json        the coast lines",
        "  natural-earth/geometry-v4.0.0/50m/cultural/ne_50m_admin_0_countries.json country outlines,",
        "      ADM0_A3, NAME, NAME_LONG, ADMIN, FORMAL_EN",
        "  natural-earth/attributes-v5.1/50m_cultural/ne_50m_admin_0_countries.csv  NAME_EN by ADM0_A3",
        "Each coastline vertex belongs to the country with the nearest outline vertex; a line is cut",
        "where that changes. Coordinates rounded to 4 decimals.",
        "Attribution: Made with Natural Earth (public domain)"])
    print(f"{path}: {len(features)} countries, {sum(len(f['geometry']['coordinates']) for f in features)} runs")


def build_zones():
    path = OUT / "noaa_tsunami_zones.geojson.gz"
    write_gzip_json(path, {"type": "FeatureCollection", "features": []})
    write_source(path, [
        "Empty on purpose: the outlines of the NWS coastal forecast zones have no public source",
        "here, so zones named by NOAA tsunami messages are not drawn (their forecast sites,",
        "epicentres and threatened countries still are)."])
    print(f"{path}: empty")


def build_jma_areas():
    features = []
    for feature in geo.read_json(JMA_AREAS)["features"]:
        props = feature.get("properties") or {}
        code, name = (props.get("code") or "").strip(), (props.get("name") or "").strip()
        geometry = feature.get("geometry")
        if not code or not name or not geometry:
            continue
        polygons = [[[rounded(p) for p in ring] for ring in polygon]
                    for polygon in geo.polygons_of(geometry)]
        features.append({"type": "Feature", "properties": {"code": code, "name": name},
                         "geometry": {"type": "MultiPolygon", "coordinates": polygons}})
    path = OUT / "jma_forecast_local_areas.geojson.gz"
    write_gzip_json(path, {"type": "FeatureCollection", "features": features})
    write_source(path, [
        "Inputs (../shared/data, see each folder's SOURCE.txt):",
        "  jma-gis/AreaForecastLocalE_GIS_20240520_01.geojson   JMA earthquake-information sub-areas;",
        "      \"code\" and \"name\" kept, placeholders without code or geometry dropped",
        "Coordinates rounded to 4 decimals.",
        f"Attribution: {JMA_ATTRIBUTION}"])
    print(f"{path}: {len(features)} areas")


def main():
    build_countries()
    build_zones()
    build_jma_areas()


if __name__ == "__main__":
    main()
