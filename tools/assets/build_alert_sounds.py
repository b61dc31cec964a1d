#!/usr/bin/env python3
"""Builds the fourteen alert sounds assets/sound/*.wav from the public sounds.

Every sound is 16-bit PCM, mono, 44.1 kHz, made with sox (which decodes the Ogg
Vorbis sources) from files whose own licence line is clear:

- freedesktop sound theme: bell and complete (CC-BY-3.0, Dr. Richard Boulanger
  et al), alarm-clock-elapsed (CC-BY-SA-3.0, Tim/corsica_s);
- Yaru sound theme: complete (CC-BY-SA-4.0, Mads Rosendahl).

The freedesktop dialog-warning group (and its copies dialog-error,
window-attention, window-question) is left out: its licence line is garbled.

Shapes: one short chime for reports and station tiers (more strikes and a
higher pitch for higher tiers, a brighter tone for acceleration), rising
three-note patterns for forecast, update and alert, a falling one for cancel,
long alarms for the tsunami levels (played only when a warning tone cannot be
built), and a calm chime for the all-clear. All but the tsunami sounds stay
under 6 s. Dither is off, so a rebuild gives the same bytes.

Usage: build_alert_sounds.py [--data ../shared/data]
"""
import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "assets" / "sound"
FORMAT = ["-r", "44100", "-c", "1", "-b", "16", "-e", "signed-integer"]

FREEDESKTOP = "sounds/freedesktop/stereo"
YARU = "sounds/yaru/stereo"

# Sources with their licence, for the attribution file.
SOURCES = {
    "bell": (f"{FREEDESKTOP}/bell.oga", "freedesktop sound theme 0.8, bell.oga",
             "CC-BY-3.0", "Dr. Richard Boulanger et al"),
    "complete": (f"{FREEDESKTOP}/complete.oga", "freedesktop sound theme 0.8, complete.oga",
                 "CC-BY-3.0", "Dr. Richard Boulanger et al"),
    "alarm": (f"{FREEDESKTOP}/alarm-clock-elapsed.oga",
              "freedesktop sound theme 0.8, alarm-clock-elapsed.oga", "CC-BY-SA-3.0",
              "Tim/corsica_s"),
    "calm": (f"{YARU}/complete.oga", "Yaru sound theme 22.10, complete.oga", "CC-BY-SA-4.0",
             "Mads Rosendahl"),
}

# Each sound: a list of (source, pitch in cents, pause after in seconds[, kept
# length in seconds]), then the gain in dB after normalising to -1 dBFS.
NOTES = {
    "quake_info.wav": ([("complete", 0, 0.0)], -3),
    "shindo_0.wav": ([("bell", 0, 0.12)], -4),
    "shindo_1.wav": ([("bell", 200, 0.12), ("bell", 200, 0.12)], -3),
    "shindo_2.wav": ([("bell", 400, 0.1)] * 3, -2),
    "pga_1.wav": ([("bell", 700, 0.12), ("bell", 700, 0.12)], -3),
    "pga_2.wav": ([("bell", 900, 0.1)] * 3, -2),
    "eew_forecast.wav": ([("complete", 0, 0.05), ("complete", 300, 0.05),
                          ("complete", 500, 0.05)], -2),
    "eew_update.wav": ([("bell", 0, 0.05), ("bell", 300, 0.05), ("bell", 500, 0.05)], -3),
    "eew_alert.wav": ([("complete", 300, 0.0, 0.4), ("complete", 700, 0.0, 0.4),
                       ("complete", 1000, 0.1, 0.6)] * 3, 0),
    "eew_cancel.wav": ([("complete", 500, 0.05), ("complete", 300, 0.05),
                        ("complete", 0, 0.05)], -3),
    "tsunami_advisory.wav": ([("alarm", 0, 0.3)] * 2, -2),
    "tsunami_warning.wav": ([("alarm", 200, 0.2)] * 3, -1),
    "tsunami_major.wav": ([("alarm", 400, 0.1)] * 4, 0),
    "tsunami_clear.wav": ([("calm", 0, 0.0)], -4),
}


def sox(*args):
    subprocess.run(["sox", "-D", *map(str, args)], check=True)


def note(data, work, index, source, cents, pause, length=None):
    out = work / f"note{index}.wav"
    effects = ["pitch", cents] if cents else []
    if length:
        effects += ["trim", 0, length, "fade", "t", 0, length, 0.08]
    sox(data / SOURCES[source][0], *FORMAT, out, *effects, "rate", "44100", "pad", "0", pause)
    return out


def build(data, work, name, notes, gain):
    parts = [note(data, work, i, *spec) for i, spec in enumerate(notes)]
    joined = work / "joined.wav"
    sox(*parts, *FORMAT, joined)
    sox(joined, *FORMAT, OUTPUT / name, "gain", "-n", -1, "gain", gain)


def attribution():
    lines = [
        "assets/sound/*.wav: the fourteen alert sounds (16-bit PCM, mono, 44.1 kHz).",
        "Built by tools/assets/build_alert_sounds.py with sox (do not edit by hand; rebuild instead).",
        "",
        "Inputs (../shared/data/sounds, see its SOURCE.txt and each theme's copyright file),",
        "changed by us (pitch, repetition, mixing to mono, loudness):",
    ]
    for key, (path, title, licence, author) in SOURCES.items():
        users = sorted(n for n, (notes, _) in NOTES.items() if any(spec[0] == key for spec in notes))
        lines.append(f"  {title}: {licence}, (c) {author}")
        lines.append(f"    used in {', '.join(users)}")
    lines += [
        "",
        "Licences: https://creativecommons.org/licenses/by/3.0/ ,",
        "https://creativecommons.org/licenses/by-sa/3.0/ , https://creativecommons.org/licenses/by-sa/4.0/ .",
        "The sounds built from CC-BY-SA sources are shared under the same licence.",
        "",
    ]
    (OUTPUT / "sound.SOURCE.txt").write_text("\n".join(lines), encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", type=pathlib.Path, default=ROOT.parent / "shared" / "data")
    args = parser.parse_args()
    if shutil.which("sox") is None:
        sys.exit("sox is missing: run scripts/install-deps")
    OUTPUT.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        for name, (notes, gain) in NOTES.items():
            build(args.data, pathlib.Path(folder), name, notes, gain)
    attribution()


if __name__ == "__main__":
    main()
