#!/usr/bin/env python3
"""Copies JMA's official sample telegrams into app/tests/support/data/jma_xml/.

The 186 XML files come unchanged from the public data folder
(jma-xml-samples/jma-official-samples); a SOURCE.txt beside them names their
origin and terms. Tests, the telegram dump tool and the stand-in read this copy.

Usage: copy_jma_xml_samples.py [--data ../shared/data]
"""
import argparse
import os
import pathlib
import shutil

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_DATA = pathlib.Path(os.environ.get("VARNEK_SHARED_DATA", ROOT.parent / "shared" / "data"))
OUT = ROOT / "app" / "tests" / "support" / "data" / "jma_xml"
EXPECTED_COUNT = 186

SOURCE_NOTE = """出典：気象庁
JMA's official sample telegrams of its disaster-prevention XML format
(気象庁防災情報XMLフォーマット 技術資料「サンプル電文」), earthquake, tsunami, early-warning and
related types, file names NN_NN_NN_yymmdd_TYPE.xml. Files unchanged.
Origin: as kept in the repository MIERUNE/jmaxml, path assets/sample_xmls/, commit
22185cf67475cfddcdeb0e30e4c94c658187a90e (samples last updated upstream 2025-07).
Terms: JMA website terms of use (気象庁ホームページ利用規約), compatible with CC BY 4.0 and the
Public Data License 1.0; attribution "出典：気象庁".
Copied by tools/assets/copy_jma_xml_samples.py.
"""


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--data", type=pathlib.Path, default=DEFAULT_DATA)
    args = parser.parse_args()
    source = args.data / "jma-xml-samples" / "jma-official-samples"
    samples = sorted(source.glob("*.xml"))
    if len(samples) != EXPECTED_COUNT:
        raise SystemExit(f"expected {EXPECTED_COUNT} samples in {source}, found {len(samples)}")
    if OUT.exists():
        shutil.rmtree(OUT)
    OUT.mkdir(parents=True)
    for sample in samples:
        shutil.copyfile(sample, OUT / sample.name)
    (OUT / "SOURCE.txt").write_text(SOURCE_NOTE, encoding="utf-8")


if __name__ == "__main__":
    main()
