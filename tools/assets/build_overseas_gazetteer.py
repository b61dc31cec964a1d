#!/usr/bin/env python3
"""Builds assets/data/overseas_gazetteer.json.gz from the public data.

countries  Natural Earth v5.1 admin-0 names (zh/en/ja/ko), formal forms replaced
           by country_names.tsv.
admin1     Japan's prefectures (JMA GIS outlines), the admin-1 areas Natural Earth
           outlines at 1:50m (United States, Canada, Australia, Brazil), and every
           other Natural Earth 1:50m admin-0 feature as one area of its own.
cn         empty: no county outlines of China under a clear licence here.
seas       Natural Earth 1:10m marine areas, smallest first.
places     Natural Earth 1:50m populated places with their names, plus GeoNames
           cities500 towns of 15,000 people or more named in the Chinese,
           Japanese and Korean scripts (cities of 150,000 or more in two of
           them, the third in English), largest first, where no place lies
           within 40 km already (outside Japan).
plates     PB2002 plate boundaries (Bird 2003), plate names from plate_names.tsv.
features   Natural Earth 1:50m geographic regions (ranges, plateaus, deserts,
           islands ...), smallest first.
faults     empty: no active-fault data under a clear licence here.

Polygons are simplified with shared borders kept shared, coordinates rounded to
about 100 m: enough to name an epicentre, small enough to load fast.
"""
import gzip
import json
import math
import re
import sys
import unicodedata
from collections import Counter

import geo_tools as geo

OUTPUT = geo.ROOT / "assets" / "data" / "overseas_gazetteer.json.gz"

DECIMALS = 3
ADMIN_TOLERANCE = 0.01
SEA_TOLERANCE = 0.02
FEATURE_TOLERANCE = 0.03
MIN_GEONAMES_POPULATION = 15000
GEONAMES_SPACING_KM = 40.0
MIN_PARTLY_NAMED_POPULATION = 150000

# Natural Earth features without a usable ISO code of their own.
COUNTRY_CODE_FIXES = {"SOL": "SO", "CYN": "CY"}
SKIPPED_ADMIN0 = {"KAS"}  # Siachen Glacier: a sliver between India and Pakistan
ADMIN1_COUNTRIES = {"USA", "CAN", "AUS", "BRA"}  # replaced by their admin-1 areas
CHINESE_LOCAL_NAMES = {"CN": "中国", "HK": "香港", "MO": "澳门", "TW": ""}

SEA_CLASSES = {"ocean", "sea", "bay", "gulf", "strait", "channel", "sound", "inlet", "fjord",
               "reef"}
FEATURE_CLASSES = {"Range/mtn", "Plateau", "Basin", "Desert", "Pen/cape", "Peninsula", "Island",
                   "Island group", "Valley", "Delta", "Plain", "Lowland", "Isthmus", "Gorge",
                   "Tundra", "Wetlands", "Coast", "Foothills", "Geoarea"}
# Larger than this (square degrees) says nothing useful about an epicentre.
MAX_FEATURE_AREA = 1500.0

HAN = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]")
KANA = re.compile(r"[\u3040-\u30ff]")
HANGUL = re.compile(r"[\uac00-\ud7af]")
LATIN = re.compile(r"[A-Za-z\u00c0-\u024f]")
CJK_COUNTRIES = {"CN", "TW", "HK", "MO", "KR", "KP"}


def iso2(row):
    code = row["ISO_A2"] if row["ISO_A2"] != "-99" else row["ISO_A2_EH"]
    return COUNTRY_CODE_FIXES.get(row["ADM0_A3"], code)


def normalised(name):
    return re.sub(r"\s+", " ", (name or "").replace("\r", "")).strip().casefold()


class ChineseForms:
    """Traditional to simplified characters, learnt from Natural Earth's pairs of
    Chinese names (NAME_ZHT beside NAME_ZH). A character counts as traditional
    only when simplified names rarely use it and the pairs agree on its form,
    so two different transliterations of one name teach nothing."""

    def __init__(self, tables):
        pairs = []
        in_simplified = Counter()
        in_traditional = Counter()
        for rows in tables:
            for row in rows:
                simplified = row.get("NAME_ZH") or row.get("name_zh") or ""
                traditional = row.get("NAME_ZHT") or row.get("name_zht") or ""
                in_simplified.update(simplified)
                in_traditional.update(traditional)
                if len(simplified) == len(traditional):
                    pairs.append((traditional, simplified))
        votes = {}
        for traditional, simplified in pairs:
            for t, s in zip(traditional, simplified):
                if t != s and HAN.match(t) and HAN.match(s):
                    votes.setdefault(t, Counter())[s] += 1
        self.map = {}
        for t, counter in votes.items():
            (s, best), total = counter.most_common(1)[0], sum(counter.values())
            leans_traditional = in_simplified[t] <= 0.3 * in_traditional[t]
            leans_simplified = in_simplified[s] >= 2 * in_traditional[s]
            if best >= 2 and best >= 0.7 * total and leans_traditional and leans_simplified:
                self.map[t] = s

    def simplified(self, text):
        return "".join(self.map.get(c, c) for c in text)

    def is_traditional(self, text):
        return any(c in self.map for c in text)


def country_names(chinese):
    rows = geo.read_csv(geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_admin_0_countries.csv")
    overrides = names_table("country_names.tsv", "code")
    by_code = {}
    for row in rows:
        if row["ADM0_A3"] in SKIPPED_ADMIN0:
            continue
        code = iso2(row)
        if code in ("-99", ""):
            continue
        by_code.setdefault(code, []).append(row)
    countries = {}
    feature_names = {}
    for code, candidates in by_code.items():
        main = max(candidates, key=lambda r: float(r["POP_EST"] or 0))
        for row in candidates:
            names = [chinese.simplified(row["NAME_ZH"] or row["NAME_ZHT"]) or row["NAME_EN"],
                     row["NAME_EN"] or row["NAME"], row["NAME_JA"] or row["NAME_EN"],
                     row["NAME_KO"] or row["NAME_EN"]]
            if row is main:
                override = overrides.get(code)
                if override:
                    names = [ours or theirs for ours, theirs in zip(override, names)]
                countries[code] = names
            feature_names[row["ADM0_A3"]] = (code, names)
    return countries, feature_names


def admin1_rows(feature_names, chinese):
    """(country, names, local name, polygons) in file order, and the polygons of
    the Natural Earth layers to simplify together."""
    # Japan: the prefectures JMA outlines, named by Natural Earth's admin-1 table.
    jp_names = {row["iso_3166_2"]: row for row in
                geo.read_csv(geo.NE_ATTRIBUTES / "10m_cultural" / "ne_10m_admin_1_states_provinces.csv")
                if row["iso_a2"] == "JP"}
    rows = []
    prefectures = geo.read_json(geo.data_path(
        "jma-gis", "AreaInformationPrefectureEarthquake_GIS_20190125_01.geojson"))
    for feature in prefectures["features"]:
        names_row = jp_names["JP-" + feature["properties"]["code"]]
        names = [chinese.simplified(names_row["name_zh"]), names_row["name_en"].replace(" Prefecture", ""),
                 names_row["name_ja"], names_row["name_ko"]]
        rows.append(("JP", names, names[0], geo.polygons_of(feature["geometry"]), False))

    attributes = {row["adm1_code"]: row for row in
                  geo.read_csv(geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_admin_1_states_provinces.csv")}
    states = geo.read_json(geo.NE_GEOMETRY / "50m" / "cultural" / "ne_50m_admin_1_states_provinces.json")
    for feature in states["features"]:
        props = feature["properties"]
        row = attributes[props["adm1_code"]]
        names = [chinese.simplified(row["name_zh"]) or row["name_en"], row["name_en"] or row["name"],
                 row["name_ja"] or row["name_en"], row["name_ko"] or row["name_en"]]
        rows.append((row["iso_a2"], names, names[0], geo.polygons_of(feature["geometry"]), True))

    admin0 = geo.read_json(geo.NE_GEOMETRY / "50m" / "cultural" / "ne_50m_admin_0_countries.json")
    for feature in admin0["features"]:
        a3 = feature["properties"]["ADM0_A3"]
        if a3 in SKIPPED_ADMIN0 or a3 in ADMIN1_COUNTRIES or a3 == "JPN":
            continue
        code, names = feature_names[a3]
        local = CHINESE_LOCAL_NAMES.get(code, names[0])
        rows.append((code, names, local, geo.polygons_of(feature["geometry"]), True))
    return rows


def build_admin1(feature_names, chinese):
    rows = admin1_rows(feature_names, chinese)
    shared = [row[3] for row in rows if row[4]]
    simplified = iter(geo.TopologySimplifier(shared).simplify(ADMIN_TOLERANCE))
    out = []
    for code, names, local, polygons, in_topology in rows:
        if in_topology:
            polygons = next(simplified)
        if polygons:
            out.append([code] + names + [local,
                                         [geo.flat_polygon(p, DECIMALS) for p in polygons]])
    return out


def translated(row, chinese):
    lower = {k.lower(): v for k, v in row.items()}
    english = lower.get("name_en") or lower.get("name") or ""
    zh = chinese.simplified(lower.get("name_zh") or lower.get("name_zht") or "") or english
    return [zh, english, lower.get("name_ja") or english, lower.get("name_ko") or english]


def names_table(filename, key):
    """One of our name tables: key -> [zh, en, ja, ko]."""
    return {row[key]: [row["zh"], row["en"], row["ja"], row["ko"]]
            for row in geo.read_tsv(geo.TABLES / filename)}


def smallest_first(named_polygons, tolerance):
    """Rows of names and polygons, smallest area first (the first match wins)."""
    ordered = sorted(named_polygons, key=lambda item: sum(geo.ring_area(p[0]) for p in item[1]))
    simplified = geo.TopologySimplifier([polygons for _, polygons in ordered]).simplify(tolerance)
    return [names + [[geo.flat_polygon(p, DECIMALS) for p in polygons]]
            for (names, _), polygons in zip(ordered, simplified) if polygons]


def named_features(path, classes):
    """(properties, polygons) of the named features of the given classes."""
    for feature in geo.read_json(path)["features"]:
        props = feature["properties"]
        if props["featurecla"] in classes and props["name"]:
            yield props, geo.polygons_of(feature["geometry"])


def build_seas(chinese):
    attributes = {}
    for row in geo.read_csv(geo.NE_ATTRIBUTES / "10m_physical" / "ne_10m_geography_marine_polys.csv"):
        attributes.setdefault(normalised(row["name"]), row)
    oceans = names_table("sea_names.tsv", "name")
    seas = []
    for props, polygons in named_features(
            geo.NE_GEOMETRY / "10m" / "physical" / "ne_10m_geography_marine_polys.json", SEA_CLASSES):
        row = attributes.get(normalised(props["name"]))
        if row is not None:
            seas.append((oceans.get(props["name"]) or translated(row, chinese), polygons))
    return smallest_first(seas, SEA_TOLERANCE)


def build_features(chinese, area_names):
    """Features larger than MAX_FEATURE_AREA or named like a country or admin-1
    area (an island that is a country, the state of Alaska) are left out."""
    overrides = names_table("feature_names.tsv", "name")
    attributes = {}
    for row in geo.read_csv(geo.NE_ATTRIBUTES / "10m_physical" / "ne_10m_geography_regions_polys.csv"):
        attributes.setdefault((normalised(row["NAME"]), row["FEATURECLA"]), row)
    features = []
    for props, polygons in named_features(
            geo.NE_GEOMETRY / "50m" / "physical" / "ne_50m_geography_regions_polys.json",
            FEATURE_CLASSES):
        row = attributes.get((normalised(props["name"]), props["featurecla"]))
        if row is None or not row["NAME_ZH"] or not row["NAME_JA"] or not row["NAME_KO"]:
            continue
        names = overrides.get(props["name"]) or translated(row, chinese)
        if normalised(names[1]) in area_names or \
                sum(geo.ring_area(p[0]) for p in polygons) > MAX_FEATURE_AREA:
            continue
        features.append((names, polygons))
    return smallest_first(features, FEATURE_TOLERANCE)


def pick_korean(names):
    for name in names:
        if HANGUL.search(name) and not HAN.search(name) and not LATIN.search(name):
            return re.sub(r" 시$", "", name)
    return None


def pick_chinese(names, chinese):
    candidates = [chinese.simplified(n) for n in names
                  if HAN.search(n) and not KANA.search(n) and not HANGUL.search(n)
                  and not LATIN.search(n)]
    if not candidates:
        return None
    counts = Counter(candidates)
    return min(counts, key=lambda c: (-counts[c], len(c), candidates.index(c)))


def pick_japanese(names, country, chinese):
    kana = [n for n in names if KANA.search(n) and not HANGUL.search(n) and not LATIN.search(n)]
    if kana:
        return min(kana, key=len)
    if country in CJK_COUNTRIES:
        # Japanese writes these places in kanji, nearer the traditional forms.
        han = [n for n in names if HAN.search(n) and not HANGUL.search(n) and not LATIN.search(n)]
        if han:
            return min(han, key=lambda n: (not chinese.is_traditional(n), len(n)))
    return None


def folded(text):
    return unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode().casefold()


def english_place_name(row):
    """NAME_EN has the current English forms, but a few rows name another town;
    those keep Natural Earth's label."""
    english = row["NAME_EN"]
    return english if english and folded(english)[:2] == folded(row["NAME"])[:2] else row["NAME"]


def build_places(chinese):
    """Natural Earth's places, then GeoNames towns (largest first) that lie at
    least GEONAMES_SPACING_KM from every place kept, to fill the gaps between
    them: descriptions only ever use the nearest place."""
    places = []
    known_ids = set()
    for row in geo.read_csv(geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_populated_places.csv"):
        names = [chinese.simplified(row["NAME_ZH"] or row["NAME_ZHT"]), english_place_name(row),
                 row["NAME_JA"], row["NAME_KO"]]
        known_ids.add(row["GEONAMESID"].split(".")[0])
        if not all(names):
            continue
        code = row["ISO_A2"] if row["ISO_A2"] not in ("-99", "") else ""
        places.append([round(float(row["LATITUDE"]), 4), round(float(row["LONGITUDE"]), 4),
                       code] + names)

    candidates = []
    with open(geo.data_path("geonames-cities", "cities500.txt"), encoding="utf-8") as stream:
        for line in stream:
            cells = line.rstrip("\n").split("\t")
            geonameid, name, alternates, country = cells[0], cells[1], cells[3], cells[8]
            population = int(cells[14] or 0)
            # Japan is named by JMA's own regions, not by this gazetteer.
            if country == "JP" or geonameid in known_ids or population < MIN_GEONAMES_POPULATION:
                continue
            names = alternates.split(",") if alternates else []
            local = [pick_chinese(names, chinese), pick_japanese(names, country, chinese),
                     pick_korean(names)]
            # A town named in all three scripts, or a city in two of them with the
            # third in English.
            known = sum(1 for n in local if n)
            if known == 3 or (known == 2 and population >= MIN_PARTLY_NAMED_POPULATION):
                zh, ja, ko = (n or name for n in local)
                candidates.append((population, [round(float(cells[4]), 4), round(float(cells[5]), 4),
                                                country, zh, name, ja, ko]))
    candidates.sort(key=lambda candidate: -candidate[0])

    grid = {}

    def cell(lat, lon):
        return int(lat // 1), int(lon // 1)

    def crowded(lat, lon):
        row, column = cell(lat, lon)
        for dlat in (-1, 0, 1):
            for dlon in (-2, -1, 0, 1, 2):
                for other in grid.get((row + dlat, column + dlon), []):
                    if haversine_km(lat, lon, other[0], other[1]) < GEONAMES_SPACING_KM:
                        return True
        return False

    for place in places:
        grid.setdefault(cell(place[0], place[1]), []).append(place)
    for _, place in candidates:
        if not crowded(place[0], place[1]):
            places.append(place)
            grid.setdefault(cell(place[0], place[1]), []).append(place)
    return places


def haversine_km(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    h = (math.sin((p2 - p1) / 2) ** 2
         + math.cos(p1) * math.cos(p2) * math.sin(math.radians(lon2 - lon1) / 2) ** 2)
    return 12742 * math.asin(math.sqrt(h))


def build_plates():
    names = names_table("plate_names.tsv", "code")
    boundaries = geo.read_json(geo.data_path("pb2002", "GeoJSON", "PB2002_boundaries.json"))
    lines = []
    for feature in boundaries["features"]:
        props = feature["properties"]
        coordinates = feature["geometry"]["coordinates"]
        # A line jumping across the antimeridian is cut there.
        pieces, piece = [], []
        for lon, lat in coordinates:
            if piece and abs(lon - piece[-1][0]) > 180:
                pieces.append(piece)
                piece = []
            piece.append((lon, lat))
        pieces.append(piece)
        for piece in pieces:
            if len(piece) >= 2:
                lines.append([props["PlateA"], props["PlateB"], geo.flat(piece, DECIMALS)])
    missing = {code for line in lines for code in line[:2]} - set(names)
    if missing:
        raise SystemExit(f"plate_names.tsv lacks {sorted(missing)}")
    return {"names": names, "lines": lines}


def main():
    chinese = ChineseForms([
        geo.read_csv(geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_admin_0_countries.csv"),
        geo.read_csv(geo.NE_ATTRIBUTES / "10m_cultural" / "ne_10m_admin_1_states_provinces.csv"),
        geo.read_csv(geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_populated_places.csv"),
        geo.read_csv(geo.NE_ATTRIBUTES / "10m_physical" / "ne_10m_geography_marine_polys.csv"),
        geo.read_csv(geo.NE_ATTRIBUTES / "10m_physical" / "ne_10m_geography_regions_polys.csv"),
    ])
    countries, feature_names = country_names(chinese)
    admin1 = build_admin1(feature_names, chinese)
    area_names = {normalised(row[2]) for row in admin1} | {normalised(n[1]) for n in countries.values()}
    document = {
        "countries": countries,
        "admin1": admin1,
        "cn": [],
        "seas": build_seas(chinese),
        "places": build_places(chinese),
        "plates": build_plates(),
        "features": build_features(chinese, area_names),
        "faults": [],
    }
    text = json.dumps(document, ensure_ascii=False, separators=(",", ":"))
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    with open(OUTPUT, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=9,
                                                   mtime=0, filename="") as stream:
        stream.write(text.encode("utf-8"))
    for key in ("countries", "admin1", "seas", "places", "features"):
        print(f"{key}: {len(document[key])}")
    print(f"plate lines: {len(document['plates']['lines'])}")
    print(f"{OUTPUT.relative_to(geo.ROOT)}: {len(text.encode('utf-8'))} bytes of JSON, "
          f"{OUTPUT.stat().st_size} gzipped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
