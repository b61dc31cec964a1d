#!/usr/bin/env python3
"""Builds assets/data/cities.json, the cities the map labels and the home
location is named after.

{"cities": [[name, latitude, longitude, tier, population], ...]}, largest
population first (ties by GeoNames id), coordinates rounded to 4 decimals.

Places  GeoNames cities500 populated places, without sections of cities and
        without historical, abandoned or destroyed places.
Tier 0  national capitals (GeoNames PPLC or Natural Earth ADM0CAP) and places
        of 5 million people or more.
Tier 1  places of 1 million or more and first-order administrative seats
        (PPLA) of 200,000 or more.
Tier 2  places of 100,000 or more; in China, Japan, Korea and Taiwan of
        30,000 or more.
Names   Chinese, the default interface language: Natural Earth 1:50m populated
        places' NAME_ZH joined by GEONAMESID; else, for places in CN, TW, HK,
        MO and JP, the first GeoNames alternate name written only in Han
        characters; else the GeoNames name.
"""
import json
import re
import sys

import geo_tools as geo

OUTPUT = geo.ROOT / "assets" / "data" / "cities.json"

SKIPPED_FEATURE_CODES = {"PPLX", "PPLH", "PPLQ", "PPLW", "PPLCH"}
MEGACITY_POPULATION = 5_000_000
MILLION_CITY_POPULATION = 1_000_000
ADMIN_SEAT_POPULATION = 200_000
CITY_POPULATION = 100_000
EAST_ASIA_CITY_POPULATION = 30_000
EAST_ASIA = {"CN", "JP", "KR", "TW"}
HAN_NAMED = {"CN", "TW", "HK", "MO", "JP"}
HAN_ONLY = re.compile(r"^[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\U00020000-\U0002fa1f]+$")


def natural_earth_places():
    """GeoNames id -> (NAME_ZH, is a national capital)."""
    places = {}
    for row in geo.read_csv(geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_populated_places.csv"):
        geonameid = row["GEONAMESID"].split(".")[0]
        if not geonameid or geonameid in ("0", "-1"):
            continue
        places[geonameid] = (row["NAME_ZH"].strip(), row["ADM0CAP"].split(".")[0] == "1")
    return places


def tier_of(population, feature_code, country, capital):
    if capital or feature_code == "PPLC" or population >= MEGACITY_POPULATION:
        return 0
    if population >= MILLION_CITY_POPULATION or (feature_code == "PPLA"
                                                 and population >= ADMIN_SEAT_POPULATION):
        return 1
    if population >= CITY_POPULATION or (country in EAST_ASIA
                                         and population >= EAST_ASIA_CITY_POPULATION):
        return 2
    return None


def chinese_name(name, alternates, country, natural_earth_zh):
    if natural_earth_zh:
        return natural_earth_zh
    if country in HAN_NAMED:
        for alternate in alternates.split(",") if alternates else []:
            if HAN_ONLY.match(alternate.strip()):
                return alternate.strip()
    return name


def build_rows():
    natural_earth = natural_earth_places()
    rows = []
    with open(geo.data_path("geonames-cities", "cities500.txt"), encoding="utf-8") as stream:
        for line in stream:
            cells = line.rstrip("\n").split("\t")
            geonameid, name, alternates = cells[0], cells[1], cells[3]
            feature_code, country = cells[7], cells[8]
            if feature_code in SKIPPED_FEATURE_CODES:
                continue
            population = int(cells[14] or 0)
            zh, capital = natural_earth.get(geonameid, ("", False))
            tier = tier_of(population, feature_code, country, capital)
            if tier is None:
                continue
            rows.append((population, int(geonameid),
                         [chinese_name(name, alternates, country, zh),
                          round(float(cells[4]), 4), round(float(cells[5]), 4), tier,
                          population]))
    rows.sort(key=lambda row: (-row[0], row[1]))
    return [row for _, _, row in rows]


def main():
    rows = build_rows()
    text = json.dumps({"cities": rows}, ensure_ascii=False, separators=(",", ":"))
    # One city per line keeps the file's history readable.
    text = text.replace("],[", "],\n[")
    OUTPUT.write_text(text + "\n", encoding="utf-8")
    tiers = [sum(1 for row in rows if row[3] == tier) for tier in range(3)]
    print(f"{OUTPUT.relative_to(geo.ROOT)}: {len(rows)} cities, tiers 0/1/2: "
          f"{tiers[0]}/{tiers[1]}/{tiers[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
