#!/usr/bin/env python3
"""Builds the offline JMA XML drill library from JMA's official sample telegrams.

Writes assets/data/jmaxml_sample_index.json (one record per telegram: path,
title, kind, infoType, category) and assets/data/jmaxml_samples.zip (the
telegrams unchanged, deflated, under their file names). Both are rebuilt the
same byte for byte from the same input, so a rebuild shows no spurious change.

Category: an earthquake telegram (VXSE) whose first Coordinate element holds a
readable hypocentre is "earthquake", a tsunami telegram (VTSE) is "tsunami",
everything else is "other". The program reads the hypocentre the same way, so
every sample filed under earthquake starts a drill.

Usage: build_jmaxml_samples.py [--data ../shared/data] [--check]
"""
import argparse
import io
import json
import os
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_DATA = pathlib.Path(os.environ.get("VARNEK_SHARED_DATA", ROOT.parent / "shared" / "data"))
OUT_DIR = ROOT / "assets" / "data"
INDEX = OUT_DIR / "jmaxml_sample_index.json"
ARCHIVE = OUT_DIR / "jmaxml_samples.zip"
SOURCE = OUT_DIR / "jmaxml_samples.SOURCE.txt"
EXPECTED_COUNT = 186
# A fixed entry time keeps the archive identical from one build to the next.
ENTRY_TIME = (2025, 7, 1, 0, 0, 0)
NUMBER = re.compile(r"[+-]\d+(?:\.\d+)?")

SOURCE_NOTE = """jmaxml_sample_index.json and jmaxml_samples.zip: the offline JMA XML telegrams the
drill panel replays. The archive holds JMA's official sample telegrams unchanged under their file
names; the index lists them in file-name order as
[{"path", "title", "kind", "infoType", "category"}, ...].
Built by tools/assets/build_jmaxml_samples.py (do not edit by hand; rebuild instead).

Input (../shared/data, see its SOURCE.txt):
  jma-xml-samples/jma-official-samples/  JMA's official sample telegrams of its
                                         disaster-prevention XML format (気象庁防災情報XML
                                         フォーマット 技術資料「サンプル電文」)

Title: the telegram's Head/Title, its report time (YYYY-MM-DD HH:MM as written) and the
hypocentre's area name when it has one. kind and infoType: Head/InfoKind and Head/InfoType.
Category: "earthquake" for VXSE telegrams whose first Coordinate holds a readable hypocentre,
"tsunami" for VTSE, "other" for the rest.

Attribution:
  出典：気象庁 (JMA website terms of use, compatible with CC BY 4.0)
"""


def local(tag: str) -> str:
    return tag.rsplit("}", 1)[-1]


def first(root: ElementTree.Element, name: str):
    for element in root.iter():
        if local(element.tag) == name:
            return element
    return None


def inner_text(element) -> str:
    return "".join(element.itertext()).strip() if element is not None else ""


def child_text(parent, name: str) -> str:
    if parent is None:
        return ""
    for element in parent:
        if local(element.tag) == name:
            return inner_text(element)
    return ""


def has_hypocentre(root: ElementTree.Element) -> bool:
    numbers = [float(match) for match in NUMBER.findall(inner_text(first(root, "Coordinate")))]
    return len(numbers) >= 2 and abs(numbers[0]) <= 90 and abs(numbers[1]) <= 180


def hypocentre_name(root: ElementTree.Element) -> str:
    hypocentre = first(root, "Hypocenter")
    area = first(hypocentre, "Area") if hypocentre is not None else None
    return inner_text(first(area, "Name")) if area is not None else ""


def describe(path: pathlib.Path) -> dict:
    root = ElementTree.parse(path).getroot()
    head = first(root, "Head")
    telegram_type = path.stem.rsplit("_", 1)[-1]
    if telegram_type.startswith("VXSE") and has_hypocentre(root):
        category = "earthquake"
    elif telegram_type.startswith("VTSE"):
        category = "tsunami"
    else:
        category = "other"
    reported = child_text(head, "ReportDateTime")
    when = reported[:16].replace("T", " ") if reported else ""
    parts = [child_text(head, "Title"), when, hypocentre_name(root)]
    return {
        "path": path.name,
        "title": " ".join(part for part in parts if part),
        "kind": child_text(head, "InfoKind"),
        "infoType": child_text(head, "InfoType"),
        "category": category,
    }


def build(samples: list) -> tuple:
    index = [describe(sample) for sample in samples]
    lines = ",\n".join(json.dumps(record, ensure_ascii=False) for record in index)
    index_bytes = ("[\n" + lines + "\n]\n").encode("utf-8")
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for sample in samples:
            entry = zipfile.ZipInfo(sample.name, ENTRY_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            archive.writestr(entry, sample.read_bytes())
    return index_bytes, buffer.getvalue()


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--data", type=pathlib.Path, default=DEFAULT_DATA)
    parser.add_argument("--check", action="store_true",
                        help="fail when the shipped files differ from a fresh build")
    args = parser.parse_args()
    source = args.data / "jma-xml-samples" / "jma-official-samples"
    samples = sorted(source.glob("*.xml"))
    if len(samples) != EXPECTED_COUNT:
        raise SystemExit(f"expected {EXPECTED_COUNT} samples in {source}, found {len(samples)}")
    index_bytes, archive_bytes = build(samples)
    outputs = {INDEX: index_bytes, ARCHIVE: archive_bytes, SOURCE: SOURCE_NOTE.encode("utf-8")}
    if args.check:
        stale = [str(path) for path, data in outputs.items()
                 if not path.exists() or path.read_bytes() != data]
        if stale:
            sys.exit("out of date: " + ", ".join(stale))
        return
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    for path, data in outputs.items():
        path.write_bytes(data)


if __name__ == "__main__":
    main()
