#!/usr/bin/env python3
"""Cuts the short transport streams the player and live-page tests play.

The first second of the public Big Buck Bunny excerpt's first HLS segment, and the whole
six-second excerpt, remuxed by Debian's ffmpeg without re-encoding (H.264 Main and AAC in
MPEG-TS, as a live relay carries them), into app/tests/support/data/media/; a SOURCE.txt
beside them names their origin and terms. The whole excerpt goes to the stand-in's fixtures
as well, which remuxes it, looped, into its live television stream.

Usage: cut_test_media.py [--data ../shared/data]
"""
import argparse
import os
import pathlib
import shutil
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_DATA = pathlib.Path(os.environ.get("VARNEK_SHARED_DATA", ROOT.parent / "shared" / "data"))
OUT = ROOT / "app" / "tests" / "support" / "data" / "media"
CLIP = "bbb_1s.ts"
WHOLE_CLIP = "bbb_6s.ts"
STANDIN_OUT = ROOT / "tools" / "standin" / "fixtures" / "media"
EXCERPT = "bbb_360p_6s.mp4"

SOURCE_NOTE = """Big Buck Bunny (c) 2008 Blender Foundation, www.bigbuckbunny.org, CC BY 3.0
(https://creativecommons.org/licenses/by/3.0/); excerpt re-encoded.
bbb_1s.ts: the first second of the excerpt's HLS segment hls/segment_000.ts of the public data
folder media/ (640x360 H.264 Main, AAC-LC stereo, in MPEG-TS), cut without re-encoding:
  ffmpeg -i segment_000.ts -t 1 -map 0 -c copy -f mpegts bbb_1s.ts
bbb_6s.ts: the whole excerpt media/bbb_360p_6s.mp4 of the same folder, remuxed without
re-encoding:
  ffmpeg -i bbb_360p_6s.mp4 -map 0 -c copy -f mpegts bbb_6s.ts
The data folder's SOURCE.txt gives the excerpt's own origin and how it was made.
Cut by tools/assets/cut_test_media.py.
"""

STANDIN_SOURCE_NOTE = """Big Buck Bunny (c) 2008 Blender Foundation, www.bigbuckbunny.org, CC BY 3.0
(https://creativecommons.org/licenses/by/3.0/); excerpt re-encoded.
bbb_360p_6s.mp4: media/bbb_360p_6s.mp4 of the public data folder, copied unchanged (6 s,
640x360 H.264 Main, AAC-LC stereo). The stand-in remuxes it without re-encoding, looped,
into an MPEG-TS live stream:
  ffmpeg -re -stream_loop -1 -i bbb_360p_6s.mp4 -map 0 -c copy -f mpegts pipe:1
The data folder's SOURCE.txt gives the excerpt's own origin and how it was made.
Copied by tools/assets/cut_test_media.py.
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", type=pathlib.Path, default=DEFAULT_DATA)
    args = parser.parse_args()
    segment = args.data / "media" / "hls" / "segment_000.ts"
    OUT.mkdir(parents=True, exist_ok=True)
    subprocess.run(
        ["ffmpeg", "-v", "error", "-y", "-i", str(segment), "-t", "1", "-map", "0", "-c", "copy",
         "-f", "mpegts", str(OUT / CLIP)],
        check=True)
    subprocess.run(
        ["ffmpeg", "-v", "error", "-y", "-i", str(args.data / "media" / EXCERPT), "-map", "0",
         "-c", "copy", "-f", "mpegts", str(OUT / WHOLE_CLIP)],
        check=True)
    (OUT / "SOURCE.txt").write_text(SOURCE_NOTE, encoding="utf-8")
    STANDIN_OUT.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(args.data / "media" / EXCERPT, STANDIN_OUT / EXCERPT)
    (STANDIN_OUT / "SOURCE.txt").write_text(STANDIN_SOURCE_NOTE, encoding="utf-8")


if __name__ == "__main__":
    main()
