#!/usr/bin/env python3
"""Ships the Material Icons font as assets/fonts/MaterialIcons-Regular.ttf.

The font comes unchanged from the public data folder (Debian's
fonts-material-design-icons-iconfont 6.7.0); its Apache-2.0 licence and the
package's copyright file are laid beside it, with a SOURCE note.

Usage: ship_material_icons.py [--data ../shared/data]
"""
import argparse
import os
import pathlib
import shutil

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_DATA = pathlib.Path(os.environ.get("VARNEK_SHARED_DATA", ROOT.parent / "shared" / "data"))
OUT = ROOT / "assets" / "fonts"

SOURCE_NOTE = """Material Icons (baseline/filled) icon font, unchanged.
Origin: Debian package fonts-material-design-icons-iconfont 6.7.0+dfsg-1 (bookworm),
upstream https://github.com/jossef/material-design-icons-iconfont.
Glyphs (c) 2014-2020 Material Design Authors; packaging (c) 2019-2023 Jossef Harush.
Licence: Apache-2.0, see MaterialIcons-Regular.ttf.LICENSE.txt and the package's
copyright file MaterialIcons-Regular.ttf.copyright.
Shipped by tools/assets/ship_material_icons.py; glyphs are drawn by ligature name.
"""


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--data", type=pathlib.Path, default=DEFAULT_DATA)
    args = parser.parse_args()
    source = args.data / "material-icons"
    OUT.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(source / "MaterialIcons-Regular.ttf", OUT / "MaterialIcons-Regular.ttf")
    shutil.copyfile(source / "copyright", OUT / "MaterialIcons-Regular.ttf.copyright")
    licence = pathlib.Path("/usr/share/common-licenses/Apache-2.0")
    shutil.copyfile(licence, OUT / "MaterialIcons-Regular.ttf.LICENSE.txt")
    (OUT / "MaterialIcons-Regular.ttf.SOURCE.txt").write_text(SOURCE_NOTE, encoding="utf-8")


if __name__ == "__main__":
    main()
