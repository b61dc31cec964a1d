#!/usr/bin/env python3
"""Builds assets/data/epicenter_regions.json from the public data.

Every epicentre place name of JMA's code table "AreaEpicenter" becomes a region
with its code, JMA's Japanese name and our Chinese, English and Korean names
(epicenter_region_names.tsv). Outlines come only from public outlines whose
names correspond:

- land regions: JMA's earthquake-information sub-areas (AreaForecastLocalE)
  with the same code, and the island sub-areas whose island the region is
  named after (ISLAND_AREAS);
- three straits and bays Natural Earth outlines under the same name, and the
  Tatar Strait and the Gulf of Sakhalin beside Sakhalin;
- overseas regions (900 and up): Natural Earth countries, US and Canadian
  admin-1 areas, marine areas and island groups, assigned by OVERSEAS_RULES.
  Where one country or sea spans several of JMA's regions it is cut along
  meridians and parallels of our choosing.

Most of JMA's offshore regions around Japan have no public outline and are left
without polygons, so points there keep the place text of their source. Seas
assigned to overseas regions are given JAPAN_OFFSHORE as a hole: it roughly
covers JMA's near-Japan offshore regions, where an overseas name would replace
the source's better one.
"""
import json
import sys

import geo_tools as geo

OUTPUT = geo.ROOT / "assets" / "data" / "epicenter_regions.json"

LAND_DECIMALS = 4
OVERSEAS_DECIMALS = 3
OVERSEAS_TOLERANCE = 0.05

# JMA sub-areas of islands (code, or name where JMA gives no code) and the
# epicentre region named after the island.
ISLAND_AREAS = {
    "354": 483, "356": 483,  # 神津島, 新島: 新島・神津島近海
    "355": 480,  # 伊豆大島: 伊豆大島近海
    "357": 482,  # 三宅島: 三宅島近海
    "358": 476,  # 八丈島: 八丈島近海
    "375": 498,  # 佐渡: 佐渡付近
    "535": 688,  # 淡路島: 淡路島付近
    "575": 685,  # 隠岐: 隠岐島近海
    "735": 795, "736": 795,  # 対馬, 壱岐: 壱岐・対馬近海
    "737": 783,  # 五島: 五島列島近海
    "774": 798,  # 十島村 (the Tokara Islands): トカラ列島近海
    "776": 790,  # 種子島: 種子島近海
    "778": 793,  # 奄美北部 (Amami Oshima, Kikaijima): 奄美大島近海
    "800": 850, "801": 850,  # 沖縄本島: 沖縄本島近海
    "803": 851,  # 大東島: 南大東島近海
    "804": 853,  # 宮古島: 宮古島近海
    "805": 854,  # 石垣島: 石垣島近海
    "806": 857,  # 与那国島: 与那国島近海
    "807": 856,  # 西表島: 西表島付近
    "国後島": 186, "択捉島": 187,
    "うるま市・金武町境界部地先の埋立地": 850,
}
# Island sub-areas whose islands no epicentre region is named after: their
# region is not known from public data, so they stay without region.
UNMATCHED_AREAS = {
    "119",  # 奥尻島
    "139",  # 利尻・礼文
    "775",  # 甑島
    "777",  # 屋久島
    "779",  # 奄美南部 (Tokunoshima, Okinoerabujima, Yoronjima)
    "802",  # 久米島
    "色丹島",
}
# 小笠原: the Iwo Jima parts (south of 26 N) and the Chichijima/Hahajima parts.
BONIN_AREA, BONIN_SPLIT_LAT, IWO_JIMA_REGION, CHICHIJIMA_REGION = "359", 26.0, 917, 911

# Our outline of the offshore waters JMA names from Japan (Sea of Japan coast to
# about 120 km out, the Pacific side out past the trenches, the Kurils, the
# Izu-Bonin arc to 22.5 N, the Ryukyus to the Okinawa Trough); (lon, lat).
JAPAN_OFFSHORE = [
    (128.3, 33.9), (129.0, 34.85), (130.4, 35.7), (131.6, 36.7), (133.5, 37.1), (135.5, 36.9),
    (136.6, 37.9), (137.7, 38.5), (138.6, 39.2), (138.6, 40.2), (138.5, 41.2), (138.3, 42.3),
    (138.6, 43.6), (140.3, 44.9), (141.3, 45.9), (142.5, 46.0), (144.0, 45.9), (146.0, 45.6),
    (148.0, 46.2), (150.5, 47.0), (153.0, 48.5), (155.5, 50.3), (156.8, 51.2), (159.0, 50.5),
    (157.5, 47.5), (154.0, 44.5), (151.0, 41.5), (149.5, 38.0), (149.0, 34.0), (147.0, 30.0),
    (145.5, 25.5), (143.5, 22.5), (138.5, 22.5), (135.0, 24.0), (131.0, 24.0), (127.5, 23.5),
    (124.5, 22.3), (122.4, 23.5), (122.3, 24.8), (123.0, 25.6), (125.5, 26.8), (127.3, 28.3),
    (128.4, 30.0), (128.7, 31.5), (128.0, 32.6),
]

WORLD = (-180.0, -90.0, 180.0, 90.0)


def box(min_lon, min_lat, max_lon, max_lat):
    return min_lon, min_lat, max_lon, max_lat


# Overseas regions, in the order they are tried; catch-all regions (BROAD) come
# after all others. A rule: (region, kind, name, clip boxes or None, holed).
# kinds: sea10/sea50 Natural Earth marine area by name, geo Natural Earth
# geographic region (islands and peninsulas; its island groups are only label
# envelopes), country (ADM0_A3), state (ISO 3166-2 of a US or Canadian area).
OVERSEAS_RULES = [
    (184, "sea10", "La Perouse Strait", None, False),
    (194, "sea10", "Uchiura Bay", None, False),
    (280, "sea10", "Tsugaru Strait", None, False),
    (906, "sea10", "Tatar Strait", None, False),
    (900, "country", "TWN", None, False),
    (900, "sea50", "Taiwan Strait", None, True),
    (900, "sea50", "Philippine Sea", [box(119.5, 20.5, 123.6, 26.0)], True),
    (901, "sea50", "East China Sea", None, True),
    (905, "sea50", "Sea of Okhotsk", None, True),
    (907, "sea50", "Sea of Japan", [box(125.0, 42.0, 145.0, 53.0)], True),
    (908, "sea50", "Sea of Japan", [box(132.5, 30.0, 145.0, 42.0)], True),
    (909, "sea50", "Sea of Japan", [box(125.0, 30.0, 132.5, 42.0)], True),
    (912, "country", "RUS", [box(145.5, 43.3, 156.8, 50.8)], False),
    (922, "geo", "SAKHALIN", [box(140.0, 40.0, 146.0, 48.0)], False),
    (932, "country", "MNP", None, False),
    (932, "sea50", "Philippine Sea", [box(138.0, 0.0, 150.0, 40.0)], True),
    (932, "sea50", "North Pacific Ocean", [box(142.0, 15.5, 150.0, 24.0)], True),
    (933, "sea50", "Yellow Sea", None, True),
    (933, "sea50", "Bo Hai", None, False),
    (934, "country", "KOR", None, False),
    (934, "sea50", "Korea Strait", None, True),
    (935, "country", "PRK", None, False),
    (936, "country", "CHN", [box(118.5, 40.5, 135.2, 53.6), box(120.5, 38.6, 125.6, 40.5)], False),
    (937, "country", "RUS", [box(129.0, 42.0, 139.5, 48.5)], False),
    (938, "country", "RUS", [box(84.0, 41.0, 129.0, 57.0)], False),
    (939, "geo", "SAKHALIN", None, False),
    (939, "sea10", "Gulf of Sakhalin", None, False),
    (940, "state", "US-AK", [box(-180.0, 50.0, -162.0, 56.0), box(170.0, 50.0, 180.0, 56.0)], False),
    (940, "sea50", "Bering Sea", None, False),
    (940, "sea50", "North Pacific Ocean",
     [box(165.0, 48.0, 180.0, 60.0), box(-180.0, 48.0, -155.0, 60.0)], True),
    (941, "geo", "KAMCHATKA PENINSULA", None, False),
    (941, "country", "RUS", [box(155.5, 50.8, 166.0, 59.0)], False),
    (941, "sea50", "North Pacific Ocean", [box(155.0, 50.0, 166.0, 62.0)], True),
    (942, "sea50", "North Pacific Ocean", [box(-132.0, 30.0, -115.0, 52.0)], False),
    (942, "sea50", "Gulf of Alaska", None, False),
    (942, "sea50", "Cook Inlet", None, False),
    (942, "sea50", "Bristol Bay", None, False),
    (943, "sea50", "Hudson Bay", None, False),
    (944, "sea50", "James Bay", None, False),
    (944, "sea50", "Hudson Strait", None, False),
    (944, "sea50", "Ungava Bay", None, False),
    (944, "sea50", "Gulf of St. Lawrence", None, False),
    (944, "sea50", "Bay of Fundy", None, False),
    (944, "sea50", "Gulf of Maine", None, False),
    (944, "sea50", "Chesapeake Bay", None, False),
    (944, "sea50", "Straits of Florida", None, False),
    (945, "sea50", "North Pacific Ocean", [box(-120.0, 5.0, -77.0, 30.0)], False),
    (945, "sea50", "Gulf of Mexico", None, False),
    (945, "sea50", "Bahía de Campeche", None, False),
    (945, "sea50", "Caribbean Sea", None, False),
    (945, "sea50", "Gulf of Honduras", None, False),
    (945, "sea50", "Golfo de Panamá", None, False),
    (945, "sea50", "Golfo de California", None, False),
    (946, "sea50", "South Pacific Ocean", [box(-82.0, -57.0, -66.0, 5.0)], False),
    (947, "sea50", "Golfo San Jorge", None, False),
    (948, "sea50", "Río de la Plata", None, False),
    (951, "sea50", "South China Sea", [box(100.0, -5.0, 112.0, 25.0)], False),
    (951, "sea50", "Gulf of Thailand", None, False),
    (951, "sea50", "Gulf of Tonkin", None, False),
    (951, "sea50", "Andaman Sea", None, False),
    (952, "sea50", "South China Sea", None, False),
    (952, "sea10", "Luzon Strait", None, False),
    (952, "sea50", "Philippine Sea", None, True),
    (952, "sea50", "Sulu Sea", None, False),
    (952, "sea50", "Celebes Sea", None, False),
    (952, "sea10", "Bohol Sea", None, False),
    (952, "sea10", "Sibuyan Sea", None, False),
    (952, "sea10", "Visayan Sea", None, False),
    (952, "sea10", "Samar Sea", None, False),
    (953, "sea50", "Molucca Sea", None, False),
    (953, "sea50", "Banda Sea", None, False),
    (953, "sea50", "Ceram Sea", None, False),
    (953, "sea10", "Flores Sea", None, False),
    (953, "sea50", "Java Sea", None, False),
    (953, "sea50", "Makassar Strait", None, False),
    (953, "sea10", "Halmahera Sea", None, False),
    (953, "sea10", "Bali Sea", None, False),
    (953, "sea10", "Savu Sea", None, False),
    (953, "sea50", "Timor Sea", None, False),
    (953, "sea50", "Strait of Malacca", None, False),
    (953, "sea50", "Strait of Singapore", None, False),
    (953, "sea50", "Indian Ocean", [box(90.0, -15.0, 125.0, 8.0)], False),
    (954, "sea50", "North Pacific Ocean", [box(140.0, 9.0, 150.0, 15.5)], False),
    (955, "sea50", "Bismarck Sea", None, False),
    (955, "sea50", "Solomon Sea", None, False),
    (955, "sea50", "Arafura Sea", None, False),
    (955, "sea10", "Gulf of Papua", None, False),
    (956, "sea50", "Tasman Sea", None, False),
    (956, "sea50", "South Pacific Ocean", [box(165.0, -50.0, 180.0, -33.0)], False),
    (957, "sea50", "Coral Sea", None, False),
    (957, "sea50", "Great Australian Bight", None, False),
    (957, "sea50", "Gulf of Carpentaria", None, False),
    (957, "sea50", "Great Barrier Reef", None, False),
    (957, "sea10", "Bass Strait", None, False),
    (962, "sea50", "Caspian Sea", None, False),
    (966, "sea50", "Bay of Bengal", None, False),
    (966, "sea50", "Arabian Sea", None, False),
    (966, "sea50", "Laccadive Sea", None, False),
    (966, "sea50", "Gulf of Mannar", None, False),
    (966, "sea50", "Gulf of Kutch", None, False),
    (968, "sea50", "Persian Gulf", None, False),
    (968, "sea50", "Gulf of Oman", None, False),
    (968, "sea50", "Red Sea", None, False),
    (968, "sea50", "Gulf of Aden", None, False),
    (969, "sea50", "North Sea", None, False),
    (969, "sea50", "English Channel", None, False),
    (969, "sea50", "Irish Sea", None, False),
    (969, "sea50", "Bay of Biscay", None, False),
    (969, "sea50", "Bristol Channel", None, False),
    (969, "sea50", "Inner Seas", None, False),
    (970, "sea50", "Baltic Sea", None, False),
    (970, "sea50", "Gulf of Bothnia", None, False),
    (971, "sea50", "Gulf of Finland", None, False),
    (971, "sea50", "Black Sea", None, False),
    (971, "sea10", "Sea of Azov", None, False),
    (971, "sea10", "Sea of Marmara", None, False),
    (972, "sea50", "Mediterranean Sea", None, False),
    (972, "sea50", "Adriatic Sea", None, False),
    (972, "sea50", "Aegean Sea", None, False),
    (972, "sea50", "Ionian Sea", None, False),
    (972, "sea50", "Tyrrhenian Sea", None, False),
    (972, "sea50", "Balearic Sea", None, False),
    (972, "sea50", "Golfe du Lion", None, False),
    (972, "sea50", "Strait of Gibraltar", None, False),
    (973, "sea50", "Gulf of Guinea", None, False),
    (975, "sea50", "Mozambique Channel", None, False),
    (976, "sea50", "Sargasso Sea", None, False),
    (976, "sea50", "Labrador Sea", None, False),
    (976, "sea50", "Norwegian Sea", None, False),
    (976, "sea50", "Davis Strait", None, False),
    (977, "sea50", "Drake Passage", None, False),
    (977, "sea50", "Scotia Sea", None, False),
    (978, "sea50", "Greenland Sea", None, False),
    (978, "sea50", "Barents Sea", None, False),
    (978, "sea50", "Kara Sea", None, False),
    (978, "sea50", "Laptev Sea", None, False),
    (978, "sea50", "Chukchi Sea", None, False),
    (978, "sea50", "Beaufort Sea", None, False),
    (978, "sea50", "Baffin Bay", None, False),
    (978, "sea50", "The North Western Passages", None, False),
    (978, "sea50", "Viscount Melville Sound", None, False),
    (978, "sea50", "Amundsen Gulf", None, False),
    (978, "sea50", "White Sea", None, False),
    (978, "sea50", "Melville Bay", None, False),
    (979, "sea50", "Weddell Sea", None, False),
    (979, "sea50", "Ross Sea", None, False),
    (979, "sea50", "Amundsen Sea", None, False),
    (979, "sea50", "Bellingshausen Sea", None, False),
    (959, "country", "RUS", [box(19.0, 40.0, 60.0, 82.0)], False),
    (960, "country", "RUS", [box(60.0, 40.0, 100.0, 82.0)], False),
    (963, "country", "CHN", [box(73.0, 15.0, 104.0, 50.0)], False),
    (964, "country", "CHN", [box(104.0, 15.0, 113.0, 50.0)], False),
    # Catch-alls, tried last.
    (961, "country", "RUS", None, False),
    (965, "country", "CHN", None, False),
    (930, "sea50", "North Pacific Ocean", [box(100.0, -5.0, 180.0, 70.0)], True),
    (949, "sea50", "North Pacific Ocean", [box(-180.0, -5.0, -70.0, 70.0)], False),
    (950, "sea50", "South Pacific Ocean", None, False),
    (967, "sea50", "Indian Ocean", None, False),
    (976, "sea50", "North Atlantic Ocean", None, False),
    (977, "sea50", "South Atlantic Ocean", None, False),
    (978, "sea50", "Arctic Ocean", None, False),
    (979, "sea50", "Southern Ocean", None, False),
]
BROAD_FROM = next(i for i, rule in enumerate(OVERSEAS_RULES) if rule[:3] == (961, "country", "RUS"))

# Countries not named by a rule above: by ADM0_A3, else by Natural Earth's
# subregion (Europe and Africa split by the longitude of the country's centre).
COUNTRY_REGIONS = {
    "HKG": 965, "MAC": 965, "MNG": 962, "PHL": 952, "IDN": 953, "TLS": 953, "BRN": 953,
    "AFG": 962, "IRN": 968, "ISL": 976, "FRO": 969, "GRL": 978, "BMU": 976, "SPM": 944,
    "COL": 946, "ECU": 946, "PER": 946, "CHL": 946, "BOL": 947, "PRY": 947, "ARG": 947,
    "FLK": 977, "BRA": 948, "URY": 948, "VEN": 948, "GUY": 948, "SUR": 948,
    "AUS": 957, "NZL": 956, "NFK": 957, "ATC": 957, "PNG": 955,
    "GUM": 954, "FSM": 954, "PLW": 954, "MHL": 954, "KIR": 950, "NRU": 950,
    "SGS": 977, "IOT": 967, "ATF": 967, "HMD": 967, "IOA": 967, "SHN": 977, "ATA": 979,
    "CPV": 973, "STP": 974, "MUS": 975, "SYC": 975, "COM": 975, "MDG": 975,
}
SUBREGION_REGIONS = {
    "South-Eastern Asia": 951, "Southern Asia": 966, "Central Asia": 962, "Western Asia": 968,
    "Central America": 945, "Caribbean": 945, "Melanesia": 950, "Micronesia": 950,
    "Polynesia": 950, "Australia and New Zealand": 957,
}
# Parts far from a country's home, by the box holding the part's centre.
PART_REGIONS = {
    "FRA": [(box(-56.0, 2.0, -51.0, 6.0), 948), (box(-64.0, 14.0, -60.0, 19.0), 945),
            (box(44.0, -22.0, 57.0, -12.0), 975)],
    "NLD": [(box(-70.0, 11.0, -62.0, 19.0), 945)],
    "ESP": [(box(-19.0, 27.0, -13.0, 30.0), 973)],
    "PRT": [(box(-32.0, 30.0, -15.0, 40.0), 976)],
    "NOR": [(box(-10.0, 70.5, 35.0, 82.0), 978), (box(0.0, -56.0, 5.0, -53.0), 977)],
}
EXCLUDED_COUNTRIES = {"JPN", "KAS", "USA", "CAN"}  # Japan is JMA's; US and Canada by state
US_REGIONS = {
    942: {"AK", "WA", "OR", "CA", "NV", "ID", "MT", "WY", "UT", "CO", "AZ", "NM"},
    943: {"ND", "SD", "NE", "KS", "OK", "TX", "MN", "IA", "MO", "AR", "LA", "WI", "IL"},
    949: {"HI"},
}
CANADA_REGIONS = {942: {"BC", "YT", "AB"}, 943: {"NT", "NU", "SK", "MB"}}


def normalised(name):
    return " ".join((name or "").split()).casefold()


def by_name(path):
    features = {}
    for feature in geo.read_json(path)["features"]:
        features.setdefault(normalised(feature["properties"].get("name")), []).append(feature)
    return features


def europe_or_africa_region(subregion, centre_lon):
    if "Europe" in subregion:
        return 969 if centre_lon < 8 else 970 if centre_lon < 22 else 971
    if "Africa" in subregion:
        return 973 if centre_lon < 10 else 974 if centre_lon < 30 else 975
    return None


class OverseasSources:
    def __init__(self):
        self.sea10 = by_name(geo.NE_GEOMETRY / "10m" / "physical" / "ne_10m_geography_marine_polys.json")
        self.sea50 = by_name(geo.NE_GEOMETRY / "50m" / "physical" / "ne_50m_geography_marine_polys.json")
        self.geo = by_name(geo.NE_GEOMETRY / "50m" / "physical" / "ne_50m_geography_regions_polys.json")
        self.countries = {f["properties"]["ADM0_A3"]: f for f in geo.read_json(
            geo.NE_GEOMETRY / "50m" / "cultural" / "ne_50m_admin_0_countries.json")["features"]}
        self.states = geo.read_json(
            geo.NE_GEOMETRY / "50m" / "cultural" / "ne_50m_admin_1_states_provinces.json")["features"]
        self.subregions = {row["ADM0_A3"]: row["SUBREGION"] for row in geo.read_csv(
            geo.NE_ATTRIBUTES / "50m_cultural" / "ne_50m_admin_0_countries.csv")}

    def polygons(self, kind, name):
        if kind == "country":
            return geo.polygons_of(self.countries[name]["geometry"])
        if kind == "state":
            return [polygon for feature in self.states if feature["properties"]["iso_3166_2"] == name
                    for polygon in geo.polygons_of(feature["geometry"])]
        features = getattr(self, kind).get(normalised(name))
        if not features:
            raise SystemExit(f"no {kind} named {name!r}")
        return [polygon for feature in features for polygon in geo.polygons_of(feature["geometry"])]


def overseas_pieces(sources):
    """(order, region, polygon, holed) for every overseas piece, unsimplified."""
    pieces = []
    for order, (region, kind, name, boxes, holed) in enumerate(OVERSEAS_RULES):
        for polygon in sources.polygons(kind, name):
            for clip in boxes or [None]:
                part = polygon if clip is None else geo.clip_polygon(polygon, clip)
                if part:
                    pieces.append((order, region, part, holed))
    named = {rule[2] for rule in OVERSEAS_RULES if rule[1] == "country"}
    default_order = BROAD_FROM - 0.5  # after the specific rules, before catch-alls
    for a3, feature in sources.countries.items():
        if a3 in named or a3 in EXCLUDED_COUNTRIES:
            continue
        polygons = geo.polygons_of(feature["geometry"])
        main = max(polygons, key=lambda p: geo.ring_area(p[0]))
        centre_lon = geo.ring_centre(main[0])[0]
        subregion = sources.subregions.get(a3, "")
        home = (COUNTRY_REGIONS.get(a3) or europe_or_africa_region(subregion, centre_lon)
                or SUBREGION_REGIONS.get(subregion))
        if home is None:
            raise SystemExit(f"no region for {a3} ({subregion})")
        for polygon in polygons:
            lon, lat = geo.ring_centre(polygon[0])
            region = next((r for b, r in PART_REGIONS.get(a3, [])
                           if b[0] <= lon <= b[2] and b[1] <= lat <= b[3]), home)
            pieces.append((default_order, region, polygon, False))
    for feature in sources.states:
        props = feature["properties"]
        if props["iso_a2"] not in ("US", "CA"):
            continue
        table = US_REGIONS if props["iso_a2"] == "US" else CANADA_REGIONS
        region = next((r for r, postals in table.items() if props["postal"] in postals), 944)
        for polygon in geo.polygons_of(feature["geometry"]):
            pieces.append((default_order, region, polygon, False))
    return pieces


def land_polygons():
    """Region id -> polygons from JMA's earthquake-information sub-areas."""
    layer = geo.read_json(geo.data_path("jma-gis", "AreaForecastLocalE_GIS_20240520_01.geojson"))
    polygons = {}
    for feature in layer["features"]:
        props = feature["properties"]
        code, name = props.get("code") or "", props.get("name") or ""
        if (code or name) in UNMATCHED_AREAS:
            continue
        for polygon in geo.polygons_of(feature["geometry"]):
            if code == BONIN_AREA:
                lat = geo.ring_centre(polygon[0])[1]
                region = IWO_JIMA_REGION if lat < BONIN_SPLIT_LAT else CHICHIJIMA_REGION
            else:
                region = ISLAND_AREAS.get(code or name) or (int(code) if code else None)
            if region is not None:
                polygons.setdefault(region, []).append(polygon)
    return polygons


def main():
    codes = geo.read_cp932_csv(geo.data_path("jma-codes", "EarthquakesVolcanoes", "s41_AreaEpicenter.csv"))
    names = {row["code"]: row for row in geo.read_tsv(geo.TABLES / "epicenter_region_names.tsv")}
    regions = {}
    for row in codes:
        ours = names.get(row["Code"])
        if ours is None or ours["ja"] != row["Name"]:
            raise SystemExit(f"epicenter_region_names.tsv does not match JMA's {row['Code']} {row['Name']}")
        regions[int(row["Code"])] = {"id": int(row["Code"]), "ja": row["Name"], "zh": ours["zh"],
                                     "en": ours["en"], "ko": ours["ko"], "p": []}
    if len(names) != len(regions):
        raise SystemExit("epicenter_region_names.tsv names codes JMA does not have")

    order = {}
    for region, polygons in land_polygons().items():
        if region not in regions:
            raise SystemExit(f"JMA sub-area {region} has no epicentre region")
        regions[region]["p"].extend(geo.flat_polygon(p, LAND_DECIMALS) for p in polygons)
        order[region] = (-1, region)

    sources = OverseasSources()
    pieces = overseas_pieces(sources)
    simplified = geo.TopologySimplifier([[piece[2]] for piece in pieces]).simplify(OVERSEAS_TOLERANCE)
    exclusion_box = geo.bbox(JAPAN_OFFSHORE)
    for (rule_order, region, _, holed), polygons in zip(pieces, simplified):
        for polygon in polygons:
            if holed and geo.boxes_overlap(geo.bbox(polygon[0]), exclusion_box):
                polygon = polygon + [JAPAN_OFFSHORE]
            regions[region]["p"].append(geo.flat_polygon(polygon, OVERSEAS_DECIMALS))
        order[region] = min(order.get(region, (rule_order, region)), (rule_order, region))

    # Regions are tried in file order: land first, then the specific overseas
    # regions, then the catch-alls; regions without outline close the list.
    listed = sorted(regions.values(), key=lambda r: order.get(r["id"], (len(OVERSEAS_RULES), r["id"])))
    text = json.dumps({"regions": listed}, ensure_ascii=False, separators=(",", ":"))
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_text(text + "\n", encoding="utf-8")
    without = [r for r in listed if not r["p"]]
    print(f"{len(listed)} regions, {len(listed) - len(without)} with outlines; "
          f"{OUTPUT.relative_to(geo.ROOT)}: {len(text.encode('utf-8'))} bytes")
    print("without outline:", " ".join(f"{r['id']:03d}{r['ja']}" for r in without))
    return 0


if __name__ == "__main__":
    sys.exit(main())
