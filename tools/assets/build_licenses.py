#!/usr/bin/env python3
"""Ships the licences of the libraries the program links as assets/legal/licenses.json.gz.

The libraries are those the built program and its native core name as needed (their
ELF NEEDED entries), plus what is compiled in from headers and the bundled icon font.
Each is traced to its Debian package, and the package's own copyright file
(/usr/share/doc/<package>/copyright) is shipped verbatim, one entry per source package.
Nothing is written by hand: a library without a copyright file stops the script.

Usage: build_licenses.py [--bin build/release/bin] [--check]
  --check  compares the shipped file with what the binaries link now and fails on a difference.
"""
import argparse
import gzip
import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "assets" / "legal" / "licenses.json.gz"
BINARIES = ("varnek", "libvarnek_core.so")
# Sanitizer runtimes exist only in instrumented test builds, never in what is shipped.
SKIPPED = re.compile(r"^lib(asan|ubsan|tsan|lsan)\.so")
# Compiled in from headers, so no NEEDED entry names them.
HEADER_ONLY_PACKAGES = ("nlohmann-json3-dev",)
FONT_COPYRIGHT = ROOT / "assets" / "fonts" / "MaterialIcons-Regular.ttf.copyright"


def run(*command: str) -> str:
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def needed_libraries(binary: pathlib.Path) -> list[str]:
    """What the binary needs, through the program's own libraries beside it (a test
    build links the app as one) down to the libraries of others."""
    names = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", str(binary)))
    needed: list[str] = []
    for name in names:
        if "varnek" in name:
            if (binary.parent / name).is_file():
                needed.extend(needed_libraries(binary.parent / name))
        elif not SKIPPED.match(name):
            needed.append(name)
    return needed


def library_paths() -> dict[str, str]:
    paths: dict[str, str] = {}
    for line in run("ldconfig", "-p").splitlines():
        match = re.match(r"\s*(\S+) \(([^)]*)\) => (\S+)", line)
        if match and "x86-64" in match.group(2):
            paths.setdefault(match.group(1), match.group(3))
    return paths


def path_spellings(path: str) -> list[str]:
    """The names dpkg may have recorded for a library: as found, resolved, with and without /usr."""
    resolved = pathlib.Path(path).resolve()
    spellings = {str(resolved), path}
    for spelling in list(spellings):
        if spelling.startswith("/usr/lib/"):
            spellings.add(spelling[len("/usr"):])
        elif spelling.startswith("/lib/"):
            spellings.add("/usr" + spelling)
    return sorted(spellings)


def owning_packages(paths: list[str]) -> dict[str, str]:
    """The package owning each path. One dpkg query for all of them: each query reads
    the whole package database, which takes about a second."""
    spellings = {path: path_spellings(path) for path in paths}
    queried = sorted({spelling for names in spellings.values() for spelling in names})
    # dpkg exits non-zero when any spelling is unowned; the owned ones are still listed.
    result = subprocess.run(["dpkg", "-S", *queried], capture_output=True, text=True)
    owners: dict[str, str] = {}
    for line in result.stdout.splitlines():
        if ": " in line and not line.startswith("diversion "):
            packages, owned = line.rsplit(": ", 1)
            owners.setdefault(owned, packages.split(":")[0].split(",")[0].strip())
    found: dict[str, str] = {}
    for path, names in spellings.items():
        owner = next((owners[name] for name in names if name in owners), None)
        if owner is None:
            sys.exit(f"no Debian package owns {path}")
        found[path] = owner
    return found


def package_facts(package: str) -> tuple[str, str]:
    source, version = run("dpkg-query", "-W", "-f", "${source:Package}\t${Version}", package).split("\t")
    return source or package, version


def collect(bin_dir: pathlib.Path) -> list[dict]:
    paths = library_paths()
    needed: set[str] = set()
    for name in BINARIES:
        for library in needed_libraries(bin_dir / name):
            if library not in paths:
                sys.exit(f"{library} (needed by {name}) is not on the loader path")
            needed.add(library)
    owners = owning_packages([paths[library] for library in needed])
    libraries: dict[str, set[str]] = {}
    for library in sorted(needed):
        libraries.setdefault(owners[paths[library]], set()).add(library)
    for package in HEADER_ONLY_PACKAGES:
        libraries.setdefault(package, set())

    entries: dict[str, dict] = {}
    for package, sonames in sorted(libraries.items()):
        source, version = package_facts(package)
        copyright_file = pathlib.Path("/usr/share/doc") / package / "copyright"
        if not copyright_file.is_file():
            sys.exit(f"{package} has no copyright file at {copyright_file}")
        entry = entries.setdefault(source, {
            "name": source, "version": version, "packages": [], "libraries": [],
            "text": copyright_file.read_text(encoding="utf-8", errors="replace")})
        entry["packages"].append(package)
        entry["libraries"].extend(sorted(sonames))

    if not FONT_COPYRIGHT.is_file():
        sys.exit(f"the icon font's copyright file is missing: {FONT_COPYRIGHT}")
    entries["fonts-material-design-icons-iconfont"] = {
        "name": "fonts-material-design-icons-iconfont", "version": "6.7.0+dfsg-1",
        "packages": ["fonts-material-design-icons-iconfont"],
        "libraries": ["MaterialIcons-Regular.ttf"],
        "text": FONT_COPYRIGHT.read_text(encoding="utf-8")}
    return [entries[name] for name in sorted(entries)]


def encode(entries: list[dict]) -> bytes:
    text = json.dumps({"licenses": entries}, ensure_ascii=False, indent=1) + "\n"
    return gzip.compress(text.encode("utf-8"), mtime=0)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", type=pathlib.Path, default=ROOT / "build" / "release" / "bin")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    entries = collect(args.bin)
    if args.check:
        shipped = json.loads(gzip.decompress(OUTPUT.read_bytes()))["licenses"]
        def names(items: list[dict]) -> list[tuple[str, list[str]]]:
            return [(item["name"], sorted(item["packages"])) for item in items]
        if names(shipped) != names(entries):
            sys.exit("assets/legal/licenses.json.gz is out of date; run tools/assets/build_licenses.py\n"
                     f"shipped: {names(shipped)}\nlinked:  {names(entries)}")
        return
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_bytes(encode(entries))
    print(f"{OUTPUT.relative_to(ROOT)}: {len(entries)} entries")


if __name__ == "__main__":
    main()
