#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from the
committed test vectors, test texts and shipped data. Run from the repository
root after those change; the files it writes are committed. It adds files and
removes none: the corpora also hold the inputs that once crashed a reader."""

import base64
import gzip
import hashlib
import io
import json
import pathlib
import re
import struct
import zipfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
RAW_TEXT = re.compile(r'R"\((.*?)\)"', re.S)
STANDIN_PRODUCTS = ROOT / "tools" / "standin" / "products"


def b64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def unb64url(text: str) -> bytes:
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def nested(depth: int) -> str:
    """An array nested depth levels deep; readers of outside JSON refuse more than 256."""
    return "[" * depth + "]" * depth


def write(target: str, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for seed in seeds:
        data = seed.encode() if isinstance(seed, str) else seed
        (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def raw_texts(test: str, starts=("{", "[")):
    text = (ROOT / "core" / "tests" / test).read_text()
    return sorted({t for t in RAW_TEXT.findall(text) if t.lstrip().startswith(starts)})


def core_seeds():
    write("core_json", raw_texts("json_reader_test.cpp", ("{", "[", '"', "-", "0", "1", "t", "n")))
    write("core_epicenter", raw_texts("epicenter_test.cpp"))
    write("core_forecast", raw_texts("forecast_test.cpp"))
    write("core_project_points", raw_texts("project_points_export_test.cpp"))
    write("core_contour", raw_texts("contour_export_test.cpp"))
    viewport = '{"width":320,"height":240,"center_lon":135,"center_lat":35,"zoom":4}'
    scenes = [t for t in raw_texts("scene_test.cpp") + raw_texts("render_test.cpp")
              if '"layers"' in t]
    write("core_render_frame", scenes + [s + "\0" + viewport for s in scenes[:3]])
    regions = [t for t in raw_texts("region_naming_test.cpp") + raw_texts("geojson_test.cpp")
               if '"features"' in t or '"type"' in t]
    write("core_regions", [bytes([kind]) + r.encode() for kind in (0, 7) for r in regions])
    table = (ROOT / "assets" / "data" / "tjma2001.txt").read_text().splitlines()
    write("core_travel_table", ["\n".join(table[:40]) + "\n", "header\nP 1 S 2 0 0\n",
                                "P 0.4 S 0.7 10 0\nP nan S 1 10 1\nshort line\n"])
    write("core_knet_colors", ["[[255,0,0],[0,0,255]]", "[[0,255,0]]", "[]",
                               "[[255,255,255],[128,0,128],[0,0,0]]"])


def feed_seeds():
    vectors = json.loads((ROOT / "app" / "tests" / "feed" / "data" / "feed_vectors.json").read_text())
    body = unb64url(vectors["body"])
    small_tampered = [unb64url(t["body"]) for t in vectors["tamperedBodies"] if t["body"]][:8]
    keys = [vectors["serverSigningKey"]["publicKey"], vectors["challenge"]["nonce"],
            vectors["proof"]["signature"], "QQ", "QUI", "QUJD"]
    write("feed_base64url", keys)
    write("feed_frames", [bytes([7]) + body, bytes([255]) + body, bytes([0]) + body[:9]]
          + [bytes([31]) + b for b in small_tampered[:4]])

    token = vectors["signedList"]["token"]
    header, payload, _ = token.split(".")
    types = ["varnek-feed+jwt", "varnek-alerts+jwt", "varnek-sources+jwt",
             "varnek-resource+jwt", "varnek-feed-handshake+jwt"]
    write("feed_token", [b"\0\1" + token.encode(),
                         b"\1\1" + unb64url(header) + b"\n" + unb64url(payload),
                         b"\1\0" + b'{"alg":"EdDSA","typ":"varnek-feed+jwt"}\n{"a":1}']
          + [b"\0" + bytes([types.index(t["typ"])]) + t["token"].encode()
             for t in vectors["tamperedLists"][:4]])

    claims = json.dumps(vectors["handshake"]["claims"], ensure_ascii=False,
                        separators=(",", ":"))
    write("feed_handshake", [b"\1" + claims.encode(), b"\0" + body]
          + [b"\0" + b for b in small_tampered[:4]])

    def with_claims(plaintext: str) -> str:
        record = json.loads(plaintext)
        if isinstance(record.get("data"), str) and record["data"].count(".") == 2:
            record["data"] = json.loads(unb64url(record["data"].split(".")[1]))
        return json.dumps(record, ensure_ascii=False, separators=(",", ":"))

    plaintexts = [f["plaintext"] for f in vectors["dataFrames"]]
    write("feed_catalog_records", ["\n".join(plaintexts),
                                   "\n".join(with_claims(p) for p in plaintexts),
                                   with_claims(plaintexts[0]) + '\n{"type":"status",'
                                   '"source":"usgs","status":"disabled"}\n{"type":"heartbeat"}'])

    now = vectors["now"]
    product = json.dumps({"stations": [{"id": "N.TKYH", "pga": 1.5}]}).encode()
    gz = gzip.compress(product, mtime=0)

    def resource(scope, extra):
        part = {"schema": "varnek.resource.v1", "scope": scope, "expiresAt": now + 60_000}
        part.update(extra)
        return json.dumps({"type": "resource", "index": 0, "count": 1, "part": part},
                          separators=(",", ":"))

    write("feed_resources", [
        b"\0" + "\n".join([resource("stations.live", {"data": {"a": [1, 2]}}),
                           '{"type":"heartbeat"}',
                           resource("stations.live", {"data": None})]).encode(),
        b"\1" + resource("tsunami.nmefc", {"encoding": "gzip-json", "bytes": len(product),
                                           "data": b64url(gz)}).encode(),
        b"\1" + b'{"type":"resource_status","status":"disabled"}',
        b"\0" + b'{"type":"resource","index":0,"count":2,"part":"abc"}'])
    write("feed_gzip_json", [len(product).to_bytes(4, "big") + gz,
                             (3).to_bytes(4, "big") + gzip.compress(b"[1]", mtime=0),
                             (2).to_bytes(4, "big") + gzip.compress(b"{}", mtime=0) * 2])


def settings_seeds():
    write("settings_file", ["{}", "null",
                            '{"localName":"東京","localLat":"35.6","soundShindo0":2.5,'
                            '"soundPga1":250,"showKnet":false,"soundNoticeThreshold":3}'])


def bulletin_seeds():
    # The smallest official telegram of each type, and the hostile shapes the reader refuses.
    smallest = {}
    for path in sorted((ROOT / "app" / "tests" / "support" / "data" / "jma_xml").glob("*.xml")):
        kind = path.stem.rsplit("_", 1)[-1]
        size = path.stat().st_size
        if size <= 24_000 and (kind not in smallest or size < smallest[kind].stat().st_size):
            smallest[kind] = path
    write("bulletins_jma_xml", [smallest[kind].read_bytes() for kind in sorted(smallest)] + [
        '<?xml version="1.0"?><!DOCTYPE r [<!ENTITY e "x">]><Report>&e;</Report>',
        "<Report>" + "<a>" * 70 + "</a>" * 70 + "</Report>",
        "<Report/><Report/>",
        "<Report><Head><Title>震源に関する情報</Title></Head><Body><Earthquake><Hypocenter><Area>"
        "<Coordinate>+3540.5+13945.2-10000/</Coordinate></Area></Hypocenter></Earthquake>"
        "<Magnitude>NaN</Magnitude></Body></Report>"])


def bulletin_feed_seeds():
    # The stand-in's bulletin files and a few shapes the readers refuse.
    seeds = [json.dumps(json.loads(path.read_text())["data"], ensure_ascii=False)
             for pattern in ("bulletins.*.json", "tsunami.*.json")
             for path in sorted(STANDIN_PRODUCTS.glob(pattern))]
    write("bulletins_feed_readers", seeds + [
        "[]", "{}", "null", '[{"eventId":null}]', '{"at":8640000000000001,"messages":[]}',
        '[{"eventId":"a","headline":"h","cancelled":"yes","issuedAt":0,"level":"x"}]'])


def dmdata_seeds():
    # One official telegram in each packing DMDATA uses, and envelopes it refuses.
    xml = (ROOT / "app" / "tests" / "support" / "data" / "jma_xml" /
           "77_01_01_240613_VXSE45.xml").read_bytes()
    head = {"type": "VXSE45", "time": "2024-06-13T01:00:00.000Z", "test": False}

    def envelope(body, compression, encoding, fmt="xml"):
        return json.dumps({"type": "data", "id": "t1", "head": head, "body": body,
                           "compression": compression, "encoding": encoding, "format": fmt},
                          ensure_ascii=False)

    empty_zip = b"PK\x05\x06" + bytes(18)
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w", zipfile.ZIP_DEFLATED) as archive:
        # A fixed date keeps the seed the same on every run.
        archive.writestr(zipfile.ZipInfo("VXSE45.xml", date_time=(2024, 6, 13, 1, 0, 0)), xml)
    write("dmdata_telegram", [
        envelope(base64.b64encode(gzip.compress(xml, mtime=0)).decode(), "gzip", "base64"),
        envelope(xml.decode(), None, "utf-8"),
        envelope(base64.b64encode(packed.getvalue()).decode(), "zip", "base64"),
        envelope(base64.b64encode(empty_zip).decode(), "zip", "base64"),
        envelope("<a/>", "gzip", "utf-8", "json"),
        '{"type":"data","head":{"type":"VTSE41","test":"true"},"body":"PGEvPg==",'
        '"encoding":"base64"}'])
    # Bombs: a first entry, or a gzip body, that inflates one byte past the 64 MiB cap, and a
    # small first entry followed by entries whose inflating would take gigabytes.
    over_cap = bytes(64 * 1024 * 1024 + 1)

    def zipped(entries):
        packed = io.BytesIO()
        with zipfile.ZipFile(packed, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
            for name, data in entries:
                info = zipfile.ZipInfo(name, date_time=(2024, 6, 13, 1, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data)
        return base64.b64encode(packed.getvalue()).decode()

    write("dmdata_telegram", [
        envelope(zipped([("bomb.xml", over_cap)]), "zip", "base64"),
        envelope(zipped([("VXSE45.xml", xml)] + [(f"bomb{i}.xml", over_cap) for i in range(4)]),
                 "zip", "base64"),
        envelope(base64.b64encode(gzip.compress(over_cap, compresslevel=9, mtime=0)).decode(),
                 "gzip", "base64")])


def station_seeds():
    # The declared size, then the gzip stream; the target base64-encodes it.
    frame = json.dumps({
        "knet": {"at": 1765800000000, "stationCount": 2, "onlineCount": 2, "lagSeconds": 1,
                 "validUntil": 1765800010000,
                 "rows": [["KNG001", "Sagamihara", 35.5, 139.3, 1.2, 3.5],
                          ["KNG002", "Atsugi", 35.4, 139.4, None, None, None],
                          ["KNG003", "Ebina", 35.45, 139.39, -0.5, 0.8, 1765799998000]]},
        "snet": False, "palert": {"at": 1, "stationCount": 0, "onlineCount": 0,
                                  "lagSeconds": None, "rows": []}},
        ensure_ascii=False).encode()
    write("stations_frame", [len(frame).to_bytes(4, "big") + gzip.compress(frame, mtime=0),
                             (len(frame) - 1).to_bytes(4, "big") + gzip.compress(frame, mtime=0),
                             (2).to_bytes(4, "big") + gzip.compress(b"{}", mtime=0)])


def lan_request_seeds():
    # Requests as a cache peer sends them, and heads the server refuses.
    hash_ = "q" * 43
    write("peers_lan_request", [
        f"GET /cache/{hash_} HTTP/1.1\r\nhost: peer\r\nx-varnek-ticket: a.b.c\r\n"
        "x-varnek-proof: p\r\n\r\n",
        "POST /cache/x?y=1 HTTP/1.0\nHost:  a \r\n\r\nbody",
        "GET / HTTP/2\r\n\r\n", "GET / HTTP/1.1\r\nno colon\r\n\r\n",
        "GET / HTTP/1.1\r\nhost: a\r\n"])
    # Slow heads: what a neighbour holding connections open has sent so far, a byte at a
    # time or a short header line at a time, up to the cap and one byte past it.
    cap = 16 * 1024
    start = f"GET /cache/{hash_} HTTP/1.1\r\n"
    lines = start + "x-a: b\r\n" * ((cap - len(start)) // 8)
    write("peers_lan_request", [
        "G", "GET /cache/", start, lines, lines + "x" * (cap - len(lines)),
        lines + "x" * (cap + 1 - len(lines)), start + "x-slow: " + "a" * (cap - len(start) - 8)])


def product_seeds():
    # The stand-in's product files, each behind the byte that picks its reader.
    def data(name):
        return json.loads((STANDIN_PRODUCTS / name).read_text())["data"]

    station = {"code": "5310000", "name": "神戸中央", "latitude": 34.69, "longitude": 135.18,
               "char": "D", "label": "6強", "mark": "", "zIndex": 12}
    latest = json.loads((STANDIN_PRODUCTS / "cenc.latest.json").read_text())["resources"]
    readers = [
        [data("cenc.catalog.cn.json"), data("cenc.catalog.world.json")],
        [data("cenc.report.1001.json")],
        [resource["data"] for resource in latest],
        [data("moment.catalog.200.json")],
        [data("typhoon.active.json")],
        [data("typhoon.track.202411.json")],
        [data("weather.zj-cloud.1.json"),
         {"frames": [{"at": 1726855200000, "tileSource": "wx-radar", "zoom": 7}],
          "attribution": "x"}],
        [{"arv600": 1.8, "avs": 312, "arv": None, "meshcode": "5339452812",
          "at": 1736218208000, "negative": False}, {"negative": True, "at": -1.5}],
        [data("moment.image.7001.json"), {"png": "iVBORw0KGgo="}],
        [dict(data("shindo.search.json"), counts=[
            {"label": "1995", "counts": {"A": 2, "7": 1, "X": 3, "1": 40}, "total": 46}])],
        [{"hypocenters": [data("shindo.search.json")["events"][0]], "stations": [
            station | {"code": code, "char": char} for code, char in
            (("5310000", "D"), ("5310001", "7"), ("531", "D"), ("1|0000", "x"))]}],
        [{"periodStart": "1919-01-01", "periodEnd": "2024-03-08", "epicenters": ["石狩地方北部"],
          "cities": [{"code": "0110000", "name": "札幌市"}], "stations": None},
         {"periodStart": "x", "periodEnd": "", "epicenters": []}],
    ]
    write("products_feed_readers", [bytes([index]) + json.dumps(
        value, ensure_ascii=False, separators=(",", ":")).encode()
        for index, values in enumerate(readers) for value in values])

    # Sides and gzip of a 3 × 2 grid and of a stream one cell short; a grid object as text.
    cells = struct.pack("<6f", 1.0, 2.0, 3.0, 4.0, float("nan"), 6.5)
    write("products_shakemap_grid", [
        b"\0" + struct.pack(">HH", 3, 2) + gzip.compress(cells, mtime=0),
        b"\0" + struct.pack(">HH", 2, 2) + gzip.compress(cells[:12], mtime=0),
        b"\1" + json.dumps({"nx": 2, "ny": 2, "bounds": [130, 30, "x", 131, 31],
                            "float32Gzip": base64.b64encode(
                                gzip.compress(cells[:16], mtime=0)).decode()}).encode()])


def image_seeds():
    # Small pictures of the formats the decoder knows, each behind the byte that sets its cap.
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body)))

    def png(width, height):
        rows = b"".join(b"\0" + bytes(3 * width) for _ in range(height))
        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

    def bmp(width, height):
        stride = (3 * width + 3) // 4 * 4
        pixels = bytes(stride * height)
        header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
        return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + header + pixels)

    gif = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000"
                        "010001000002024401003b")
    svg = '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6"><rect width="8" height="6"/></svg>'
    ico = struct.pack("<HHHBBBBHHII", 0, 1, 1, 2, 2, 0, 0, 1, 24, 40 + 16 + 8, 22) \
        + struct.pack("<IiiHHIIiiII", 40, 2, 4, 1, 24, 0, 0, 0, 0, 0, 0) + bytes(16 + 8)
    asset = (ROOT / "assets" / "img" / "Source-Copy.png").read_bytes()
    write("bounded_image", [b"\xff" + png(3, 2), b"\x00" + png(5, 1), b"\x01" + bmp(2, 2),
                            b"\xff" + gif, b"\x01" + svg.encode(), b"\xff" + ico,
                            b"\x02" + b"P1\n3 2\n0 1 0\n1 0 1\n", b"\x09" + asset])


def tile_cache_seeds():
    # Cache files as the program writes them, and ones it must refuse.
    png = (ROOT / "assets" / "img" / "Source-Copy.png").read_bytes()
    write("tiles_cache_file", [
        b'{"expiresAt":1736218208000,"etag":"\\"v1\\"","modified":"Tue, 07 Jan 2025 02:50:08 GMT"}\n'
        + png,
        b'{"expiresAt":0,"etag":null,"modified":null}\n',
        b'{"expiresAt":-1,"etag":"\\u00e9\\n","modified":null}\nbytes',
        b'{"expiresAt":18446744073709551615,"etag":null,"modified":null}\n',
        b'{"expiresAt":1.5}\n', b"\n"])


def cloud_seeds():
    # The stand-in's answers and client configuration, each behind the byte of its reader:
    # 0 a whole answer (status, Retry-After line, body), 1 policy, 2 profile, 3 settings,
    # 4 an activity report's progress.
    def answer(status, body, retry=None):
        line = b"" if retry is None else retry.encode() + b"\n"
        return b"\0" + (status - 100).to_bytes(2, "big") + line + body.encode()

    configs = [(ROOT / "tools" / "standin" / path).read_text()
               for path in ("fixtures/client-config.json", "scenarios/demo-client-config.json")]
    update = {"version": "1.2.3", "build": 7, "sha256": "a" * 64,
              "url": "https://api.varnek.app/downloads/varnek-1.2.3.exe", "summary": "fixes"}
    policy = json.loads(configs[0]) | {"disabledFeatures": ["audio"], "update": update}
    write("cloud_answers", [
        answer(200, '{"unixMillis":1713363300000}'), answer(200, "[1]"),
        answer(429, '{"error":"rate_limited"}', "120"),
        answer(403, '{"error":"device_banned"}', "Wed, 17 Apr 2024 14:20:00 GMT"),
        answer(503, "<html>down</html>", "-5"), answer(200, '{"a":"\\ud800"}'),
        answer(200, '{"a":' + nested(257) + "}"),
        b"\1" + configs[0].encode(), b"\1" + configs[1].encode(),
        b"\1" + json.dumps(policy).encode(),
        b"\2" + b'{"token":"t","expiresAt":1713363300000,"username":"ana","nickname":"A",'
                 b'"bio":"","accent":"#78dfca","avatar":"","twoStep":false}',
        b"\2" + b'{"username":null}',
        b"\3" + b'{"appLanguage":"ja","themeSeed":4283215696,"soundEnabled":false,'
                 b'"ttsRate":0.5,"soundPga1":120.9,"soundPga2":1e300,"basemap":"satellite"}',
        b"\4" + b'{"refreshAfterMs":240000,"streak":1,"bestStreak":3,"medals":[{"id":"first_signal",'
                 b'"days":1},{"id":"signal_tracker","days":3}],"manualMedals":[{"id":"pioneer",'
                 b'"awardedAt":1700000000000},{"id":"feedback_pioneer","awardedAt":null}]}',
        b"\4" + b'{"streak":1,"bestStreak":1,"medals":[{"id":"a","days":1.5}],"manualMedals":[]}'])


def clock_seeds():
    write("ntp_time_answer", ['{"unixMillis":1713363300000}', '{"unixMillis":1.5}',
                              '{"unixMillis":-1}', '{"unixMillis":8640000000000001}', "[]"])


def jshis_seeds():
    # Cache files as the lookups write them, and damaged ones.
    entry = {"arv600": 1.8, "avs": 312.0, "arv": None, "meshcode": "5339452812",
             "at": 1700000000123, "negative": False}
    write("jshis_cache_file", [
        json.dumps({"35.68,139.76": entry, "0,0": {"arv600": None, "avs": None, "arv": None,
                                                   "meshcode": None, "at": 1, "negative": True}}),
        json.dumps({"a": entry, "b": 3, "c": entry | {"at": "x"}, "d": entry}),
        '{"a":{"at":9e15}}', "[]", '{"a":{}', '{"a":{"b":' + nested(257) + "}}"])


def dmdata_answer_seeds():
    # REST answers of the stand-in behind byte 0, channel messages behind 1.
    def answer(status, body):
        return b"\0" + (status - 100).to_bytes(2, "big") + body.encode()

    contracts = {"status": "ok", "items": [
        {"id": 1, "planName": "緊急地震速報（予報）", "classification": "eew.forecast",
         "isValid": True},
        {"id": 2, "planName": 5, "classification": None, "isValid": "true"}, 3]}
    socket = {"status": "ok", "websocket": {
        "id": 5, "url": "wss://ws.api.dmdata.jp/v2/websocket?ticket=abc",
        "protocol": ["dmdata.v2"], "expiration": 300}}
    write("dmdata_answers", [
        answer(200, json.dumps(contracts, ensure_ascii=False)), answer(200, json.dumps(socket)),
        answer(200, '{"status":"ok","websocket":{"id":1e300,"url":[1]}}'),
        answer(200, '{"status":"error","error":{"message":"契約がありません","code":403.7}}'),
        answer(200, "[1,2]"), answer(500, '{"status":"error","error":{"message":"down",'
                                          '"code":500}}'),
        answer(401, "unauthorized " * 60), answer(200, "not json"),
        b"\1" + b'{"type":"start","socketId":5,"classifications":["eew.forecast"]}',
        b"\1" + b'{"type":"ping","pingId":"5"}', b"\1" + b'{"type":"ping","pingId":{"a":1}}',
        b"\1" + ('{"type":"error","error":' + nested(257) + "}").encode(),
        b"\1" + b'{"type":"error","error":"too many sockets","code":4808,"close":true}',
        b"\1" + b'{"type":"data","head":{"type":"VXSE45"},"body":"<a/>","encoding":"utf-8"}'])


def dmdata_token_seeds():
    # Answers of the token endpoint as the stand-in grants and refuses them, each behind its status.
    def answer(status, body):
        return (status - 100).to_bytes(2, "big") + body.encode()

    write("dmdata_token_answer", [
        answer(200, '{"access_token":"access-1","token_type":"Bearer",'
                    '"scope":"contract.list socket.start","expires_in":3600,'
                    '"refresh_token":"refresh-1"}'),
        answer(200, '{"access_token":"access-2","token_type":"Bearer",'
                    '"scope":"contract.list socket.start"}'),
        answer(200, '{"access_token":5,"refresh_token":"","expires_in":1e300,"scope":null}'),
        answer(200, '{"access_token":{"a":' + nested(257) + '},"expires_in":-5}'),
        answer(200, "[1]"), answer(400, '{"error":"invalid_grant"}'),
        answer(401, '{"error":{"message":"client unknown"}}'), answer(503, "down " * 120)])


def monitoring_seeds():
    # Configuration files as a user or a build leaves them, and malformed ones.
    write("monitoring_config", [
        '{"dsn":" https://k@h/1 ","enabled":false,"tracesSampleRate":0.25,'
        '"includeDeviceId":true,"environment":"staging"}',
        '{"dsn":null,"enabled":null,"tracesSampleRate":null,"includeDeviceId":null,'
        '"environment":null}',
        '{"dsn":12}', '{"tracesSampleRate":5}', '{"tracesSampleRate":-1e308}',
        '{"dsn":"https://k@h/1","enabled":"true"}', '[{"dsn":"https://k@h/1"}]',
        '{"dsn":{"a":[1,"\u3000x"]},"environment":"\u0000"}', '{"dsn":' + nested(256) + "}"])


def obs_seeds():
    # What obs-websocket 5 sends, and messages the client passes over.
    write("obs_messages", [
        '{"op":0,"d":{"obsWebSocketVersion":"5.4.2","rpcVersion":1,'
        '"authentication":{"challenge":"+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY=",'
        '"salt":"lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI="}}}',
        '{"op":2,"d":{"negotiatedRpcVersion":1}}',
        '{"op":5,"d":{"eventType":"RecordStateChanged","eventIntent":64,'
        '"eventData":{"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"}}}',
        '{"op":5,"d":{"eventType":"ReplayBufferSaved","eventData":"x"}}',
        '{"op":7,"d":{"requestType":"GetRecordStatus","requestId":"vk1",'
        '"requestStatus":{"result":true,"code":100},"responseData":{"outputActive":false}}}',
        '{"op":7,"d":{"requestType":"StartRecord","requestId":"vk2",'
        '"requestStatus":{"result":false,"code":500,"comment":"already active"}}}',
        '{"op":4294967303,"d":{"requestId":"vk3"}}', '{"op":"5","d":{"eventType":"X"}}',
        '{"op":5,"d":{"eventType":"X","eventData":{"a":' + nested(257) + "}}}"])


def tile_header_seeds():
    # Answers of tile servers, behind the byte that says whether the tile is a street tile.
    write("tiles_answer_headers", [
        b"\1cache-control:max-age=600\nage:100", b"\0cache-control:max-age=600, No-Cache",
        b"\1cache-control:public, MAX-AGE=100000000", b"\0cache-control:s-maxage=60",
        b"\1cache-control:max-age=99999999999999999999999\nage:-5",
        b"\0expires:Tue, 07 Jan 2025 02:50:08 GMT\netag:\"v1\"",
        b"\1expires:Sunday, 06-Nov-94 08:49:37 GMT\ncache-control:private",
        b"\0cache-control:no-store\n\x89PNG\r\n\x1a\n\0\0\0\rIHDR"])


def oauth_callback_seeds():
    # Redirects as the browser sends them to the loopback server, and requests it refuses.
    state = "Qk3x_state-9"
    write("dmdata_oauth_callback", [
        f"GET /callback?code=ACd.abc%2Bdef&state={state} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        f"GET /callback?state={state}&code=a+b#frag HTTP/1.1\r\n\r\n",
        "GET /callback?error=access_denied&error_description=%3Cb%3Eno%3C/b%3E HTTP/1.1\r\n\r\n",
        "GET /callback?code=x&state=other HTTP/1.1\r\n\r\n",
        "GET /callback?code=x HTTP/1.1\r\nHost: 127.0.0.1\r\n",
        "\r\n\r\n"])
    # The redirect path of the binding, and the same query on other paths.
    write("dmdata_oauth_callback", [
        f"GET /code?code=ACd.abc%2Bdef&state={state} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        f"GET /code?state={state}&error=access_denied&error_description=%3Cb%3E HTTP/1.1\r\n\r\n",
        f"GET /code/?code=x&state={state} HTTP/1.1\r\n\r\n",
        "GET /favicon.ico HTTP/1.1\r\n\r\n", "GET /code HTTP/1.1\r\n\r\n"])


def rtc_seeds():
    # ICE servers of offers (byte 0) and first channel messages (bytes 1 and 2).
    stun = {"urls": ["stun:stun.example.net:3478", "stun:10.0.0.1:19302"]}
    turn = {"urls": ["turn:relay.example:3478?transport=udp",
                     "turns:relay.example:5349?transport=tcp"],
            "username": "1736218208:peer", "credential": "c2VjcmV0"}
    request = {"hash": "q" * 43, "ticket": "a.b.c", "proof": "p"}
    write("peers_rtc_messages", [
        b"\0" + json.dumps([stun]).encode(), b"\0" + json.dumps([stun, turn]).encode(),
        b"\0" + json.dumps([{"urls": ["stun:a.example:3478", "turn:b.example:3478"]}]).encode(),
        b"\0" + json.dumps([turn | {"credential": "x" * 61}]).encode(),
        b"\1" + json.dumps(request).encode(), b"\1[1]", b"\1" + b"{}" + b" " * 1499,
        b"\2" + json.dumps(request).encode()])


def store_seeds():
    # device.json (byte 0), the session (1) and the DMDATA credentials (2) as the program
    # keeps them, and damaged ones.
    credentials = {"mode": "oauth2", "apiKey": "", "clientId": "CId.1", "clientSecret": "",
                   "redirectUri": "http://127.0.0.1:50071/callback", "accessToken": "a",
                   "refreshToken": "r", "expiresAtMs": 42, "scope": "contract.list",
                   "boundAtMs": 7}
    write("local_stores", [
        b"\0" + b'{"deviceId":"VK-A45C-5D08-85B3","source":"machine-guid","seed":"af63dc4c8601ec8c",'
                 b'"host":"elsewhere","appVersion":"old","createdAt":"2020-01-02T03:04:05.000+00:00"}',
        b"\0" + b'{"deviceId":"VK-ABCD-0123-EF45","source":"generated","host":"host-a",'
                 b'"createdAt":"not a time"}',
        b"\0" + b'{"deviceId":"VK-ABCD-0123-EF45","host":"host-a","seed":5}',
        b"\1" + b'{"token":"t","expiresAt":1713363300000}', b"\1" + b'{"token":5}',
        b"\2" + json.dumps(credentials).encode(),
        b"\2" + b'{"mode":"OAuth2","apiKey":null,"clientId":12,"expiresAtMs":1.9,'
                 b'"boundAtMs":18446744073709551615}',
        b"\2" + b'{"expiresAtMs":"x"}',
        b"\3" + json.dumps({"version": 1, "states": {
            "quake-feed": {"enabled": True, "lastUpdate": "2025-03-01T08:15:30.123",
                           "lastError": None, "fetchCount": 12, "errorCount": 0},
            "off": {"enabled": "true", "lastUpdate": "yesterday", "lastError": 5,
                    "fetchCount": "7", "errorCount": 6.6}},
            "configs": {"quake-feed": {"apiKey": "k", "minMag": 2.5}, "off": [1]}},
            indent=2, ensure_ascii=False).encode(),
        b"\3" + b" \n", b"\3" + b"null", b"\3" + b'{"states": {"a": 5, "b": {"fetchCount": 1e300}}}'])


def plugin_seeds():
    # The manifests and payloads of the plugin tests, and payloads as servers and programs send
    # them: one object, an array of messages, lines with comments, a feature collection.
    texts = set()
    for test in sorted((ROOT / "app" / "tests" / "plugins").glob("*.cpp")):
        texts |= {t for t in RAW_TEXT.findall(test.read_text()) if t.lstrip().startswith(("{", "["))}
    event = {"id": "q1", "title": "能登半島沖", "time": 1700000000000, "lat": 37.5, "lon": 137.3,
             "depth": 10, "magnitude": 6.1, "shindo": "5+", "reportNum": 3, "isEew": True,
             "color": "#ff0000", "finalMessage": "最終報"}
    lines = [json.dumps({"type": "snapshot", "events": [event]}, ensure_ascii=False),
             "# a comment", "// another",
             json.dumps([{"type": "patch", "metrics": [{"id": "m", "value": "1.5",
                                                        "history": [1, "2", None]}]}]),
             '{"logs": [{"level": "warn", "message": "slow"}], "sounds": {"eew": "a.wav"}}',
             '{"cards": [{"title": "T", "rows": {"a": 1, "b": null}, "priority": 2.5}]}',
             '{"events": [', '{"rules": [{"target": "events", "cmp": "!=", "threshold": "NaN"}]}']
    collection = {"type": "FeatureCollection", "features": [
        {"type": "Feature", "id": 1, "properties": {"name": "A", "stroke": "red"},
         "geometry": {"type": "Polygon", "coordinates": [[[139, 35], [140, 35], [140, 36]]]}},
        {"type": "Feature", "geometry": {"type": "MultiPolygon", "coordinates": [[[[1, 2]]]]}}]}
    write("plugins_protocol", sorted(texts) + [
        "\n".join(lines), "\r\n".join(lines[:3]), json.dumps(collection),
        '{"overlays": [{"shape": "circle", "points": "35.1,139.2|35.2,139.3", "radius": 20,'
        ' "fill": "80ff0000"}], "stations": [{"code": "S1", "intensity": "4.2", "time":'
        ' "20240501T12:00:00+09:00"}], "tiles": [{"maxZoom": 18}], "actions": [{}],'
        ' "notifications": [{"id": 5}], "theme": {"accent": "#123456"}}',
        '{"events": [{"id": "a"}]}\n' + nested(300), "[" + nested(256) + "]"])


def package_seeds():
    # .vke packages: a sample plugin, and the hostile forms the reader refuses: traversal, a link
    # entry, a duplicate path, an entry declaring over 8 MiB, a size that lies.
    manifest = json.dumps({"schema": 1, "id": "sample", "name": "Sample", "version": "1.0.0",
                           "capabilities": ["events"], "transport": {"type": "file",
                                                                      "file": "data.json"},
                           "settings": [{"key": "minMag", "type": "number", "default": 3}]})

    def package(entries, compression=zipfile.ZIP_DEFLATED):
        packed = io.BytesIO()
        with zipfile.ZipFile(packed, "w", compression) as archive:
            for name, data, mode in entries:
                info = zipfile.ZipInfo(name, date_time=(2025, 3, 1, 8, 15, 30))
                info.compress_type = compression
                info.create_system = 3
                info.external_attr = mode << 16
                archive.writestr(info, data)
        return packed.getvalue()

    def declaring(archive: bytes, size: int) -> bytes:
        # Rewrites the inflated size of every entry, in its local header and the directory.
        data = bytearray(archive)
        for signature, offset in ((b"PK\3\4", 22), (b"PK\1\2", 24)):
            at = data.find(signature)
            while at >= 0:
                struct.pack_into("<I", data, at + offset, size)
                at = data.find(signature, at + 4)
        return bytes(data)

    file = 0o100644
    sample = [("plugin.json", manifest, file), ("data.json", '{"events": []}', file),
              ("bin/", "", 0o040755), ("bin\\run.sh", "#!/bin/sh\n", 0o100755)]
    write("plugins_package", [
        package(sample), package(sample, zipfile.ZIP_STORED),
        package([("plugin.json", manifest, file), ("../evil.sh", "x", file)]),
        package([("plugin.json", manifest, file), ("/etc/cron.d/x", "x", file)]),
        package([("plugin.json", manifest, file), ("C:/x", "x", file)]),
        package([("plugin.json", manifest, file), ("evil", "/etc/passwd", 0o120777)]),
        package([("plugin.json", manifest, file),
                 ("plugin.json", manifest.replace("sample", "other"), file)]),
        package([("plugin.json", manifest, file), ("big.bin", bytes(8 * 1024 * 1024 + 1), file)]),
        declaring(package([("plugin.json", manifest, file)], zipfile.ZIP_STORED), 100),
        package([("sub/plugin.json", manifest, file)]),
        package([("plugin.json", '{"schema": 1, "id": "Bad Id", "name": ""}', file)]),
        package([("plugin.json", b'{"name": "\xff"}', file)])])


core_seeds()
feed_seeds()
bulletin_feed_seeds()
settings_seeds()
bulletin_seeds()
dmdata_seeds()
station_seeds()
lan_request_seeds()
product_seeds()
image_seeds()
tile_cache_seeds()
cloud_seeds()
clock_seeds()
jshis_seeds()
dmdata_answer_seeds()
dmdata_token_seeds()
monitoring_seeds()
obs_seeds()
tile_header_seeds()
oauth_callback_seeds()
rtc_seeds()
store_seeds()
plugin_seeds()
package_seeds()
