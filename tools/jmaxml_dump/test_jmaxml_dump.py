#!/usr/bin/env python3
"""Runs varnek_jmaxml_dump over sample telegrams, a broken file and a missing one,
and checks its JSON lines and exit code.

Usage: test_jmaxml_dump.py DUMP_PROGRAM SAMPLE_FOLDER
"""
import json
import pathlib
import subprocess
import sys
import tempfile


def main() -> None:
    program, samples = sys.argv[1], pathlib.Path(sys.argv[2])
    quake = next(samples.glob("32-35_07_09_*.xml"))
    tsunami = next(samples.glob("32-39_11_02_*.xml"))
    other = next(samples.glob("*_VYSE60.xml"))
    with tempfile.TemporaryDirectory() as folder:
        broken = pathlib.Path(folder) / "broken.xml"
        broken.write_text("<Report><Head>", encoding="utf-8")
        envelope = pathlib.Path(folder) / "envelope.xml"
        envelope.write_text("<Envelope/>", encoding="utf-8")
        missing = pathlib.Path(folder) / "missing.xml"
        files = [quake, tsunami, envelope, broken, missing]
        run = subprocess.run([program, *map(str, files)], capture_output=True, text=True)
    assert run.returncode == 1, run
    lines = [json.loads(line) for line in run.stdout.splitlines()]
    assert [line["file"] for line in lines] == [str(f) for f in files], lines
    assert [line["parser"] for line in lines] == ["geophysical", "tsunami", None, None, None]
    assert lines[0]["record"]["latitude"] == 34.8 and lines[0]["record"]["magnitude"] == 6.5
    assert lines[1]["record"]["level"] == "大津波警報", lines[1]["record"]["level"]
    assert lines[1]["record"]["areas"][0]["maxHeight"] == "NaN"
    assert "record" not in lines[2] and "error" not in lines[2]
    assert lines[3]["error"].startswith("JMA XML: "), lines[3]
    assert lines[4]["error"].startswith("cannot read"), lines[4]
    assert subprocess.run([program, str(other)], capture_output=True).returncode == 0


if __name__ == "__main__":
    main()
