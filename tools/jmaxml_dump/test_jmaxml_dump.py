#!/usr/bin/env python3
"""Runs varnek_jmaxml_dump over sample telegrams, a broken file and a missing one,
then over files it must refuse (too large, never ending, another encoding, values out
of range) and over every sample, and checks its JSON lines and exit codes.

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
    refusals(program, quake, tsunami)
    every = subprocess.run([program, *map(str, sorted(samples.glob("*.xml")))],
                           capture_output=True, text=True)
    errors = [line for line in every.stdout.splitlines() if '"error"' in line]
    assert every.returncode == 0 and not errors, errors


def refusals(program, quake, tsunami):
    """Each file is refused with an error that says why, and the exit code is 1."""
    quake_text = quake.read_text(encoding="utf-8")
    tsunami_text = tsunami.read_text(encoding="utf-8")
    coordinate = "+34.8+138.5-20000/"
    magnitude = ">6.5</jmx_eb:Magnitude>"
    height = ">NaN</jmx_eb:TsunamiHeight>"
    assert coordinate in quake_text and magnitude in quake_text and height in tsunami_text
    cases = {
        "exponent.xml": (quake_text.replace(coordinate, "+1e400+138.5-10000/"),
                         "coordinate +1e400+138.5-10000/ is not a point"),
        "minutes.xml": (quake_text.replace(coordinate, "+91+181/"),
                        "coordinate +91+181/ has minutes of 60 or more"),
        "north.xml": (quake_text.replace(coordinate, "+9100.0+13830.0/"),
                      "coordinate +9100.0+13830.0/ is off the globe"),
        "east.xml": (quake_text.replace(coordinate, "+34.8+180.5/"),
                     "coordinate +34.8+180.5/ is off the globe"),
        "infinity.xml": (quake_text.replace(magnitude, ">Infinity</jmx_eb:Magnitude>"),
                         "magnitude Infinity out of range"),
        "minus_infinity.xml": (quake_text.replace(magnitude, ">-Infinity</jmx_eb:Magnitude>"),
                               "magnitude -Infinity out of range"),
        "height.xml": (tsunami_text.replace(height, ">-5</jmx_eb:TsunamiHeight>", 1),
                       "tsunami height -5 out of range"),
        "shift_jis.xml": (quake_text.replace('encoding="UTF-8"', 'encoding="Shift_JIS"'),
                          "unsupported encoding Shift_JIS"),
    }
    with tempfile.TemporaryDirectory() as folder:
        files = []
        for name, (text, _) in cases.items():
            path = pathlib.Path(folder) / name
            path.write_text(text, encoding="utf-8")
            files.append(path)
        large = pathlib.Path(folder) / "large.xml"
        with large.open("wb") as out:
            out.truncate(8 * 1024 * 1024 + 1)
        files += [large, pathlib.Path("/dev/zero")]
        run = subprocess.run([program, *map(str, files)], capture_output=True, text=True,
                             timeout=60)
    assert run.returncode == 1, run
    lines = [json.loads(line) for line in run.stdout.splitlines()]
    expected = [why for _, why in cases.values()] + ["larger than 8388608 bytes"] * 2
    assert len(lines) == len(expected), lines
    for line, why in zip(lines, expected):
        assert why in line.get("error", ""), (why, line)


if __name__ == "__main__":
    main()
