#!/usr/bin/env python3
"""Finds sources that would break, or silently change, when compiled in one
unity batch: two files of a target that give the same file-local name
(anonymous namespace, `static`, namespace-scope `const`) its own definition.

Batches are cut from the sorted source list, so a clash between two files that
sit in different batches today appears as soon as a file added between them
moves the boundary. This check sees every pair, not only today's batches.

    unity_clashes.py CTAGS LIST...

Each LIST holds a target name on its first line and one batched source per
line after it. Prints every clash and exits 1 if there is one.
"""

import collections
import json
import os
import re
import subprocess
import sys

# Kinds whose same name in two files is a redefinition even with equal text.
VALUE_KINDS = {"variable", "struct", "class", "union", "enum", "enumerator"}
ANONYMOUS = re.compile(r"(::)?__anon[0-9a-f]+")
INTERNAL_DEFINITION = re.compile(r"^/\^\s*(static|constexpr|const)\b")


def tags_of(ctags, files):
    command = [ctags, "--output-format=json", "--fields=+sKSZ", "--c++-kinds=-p",
               "--extras=-q", "--language-force=C++", "-o", "-", *files]
    output = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    for line in output.splitlines():
        tag = json.loads(line)
        if tag.get("_type") == "tag":
            yield tag


def file_local_key(tag):
    """The name a tag adds to its file's namespace scope, or None when it adds
    nothing that another file could collide with."""
    kind = tag["kind"]
    if tag.get("scopeKind", "namespace") != "namespace":
        return None
    scope = tag.get("scope", "")
    anonymous = "__anon" in scope
    internal = anonymous or INTERNAL_DEFINITION.search(tag.get("pattern", "")) is not None
    # TEST(...), TEST_F(...) and other macro calls read as function definitions.
    if kind == "function" and re.fullmatch(r"[A-Z0-9_]+", tag["name"]):
        return None
    if kind in ("function", "variable") and not internal:
        return None
    if kind in ("struct", "class", "union", "enum", "enumerator", "typedef") and not anonymous:
        return None
    if kind not in VALUE_KINDS | {"function", "typedef"}:
        return None
    return ANONYMOUS.sub("", scope), tag["name"]


def clashes(ctags, files):
    """Yields (qualified name, files) for each name defined apart in two files."""
    found = collections.defaultdict(lambda: collections.defaultdict(set))
    for tag in tags_of(ctags, files):
        key = file_local_key(tag)
        if key is None:
            continue
        kind = tag["kind"]
        if kind == "function":
            # Overloads of different parameters coexist; an equal one is a redefinition.
            variant = "function" + tag.get("signature", "")
        elif kind == "typedef":
            # An alias may be repeated for the same type; its text says which type.
            variant = "typedef"
        else:
            variant = "value"
        found[key][variant].add((tag["path"], re.sub(r"\s+", "", tag.get("pattern", ""))))
    for (scope, name), variants in sorted(found.items()):
        qualified = f"{scope}::{name}" if scope else name
        for variant, places in sorted(variants.items()):
            paths = sorted({path for path, _ in places})
            if len(paths) < 2:
                continue
            if variant == "typedef" and len({text for _, text in places}) == 1:
                continue
            yield qualified, paths


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    ctags, lists = sys.argv[1], sys.argv[2:]
    failed = False
    for list_path in lists:
        with open(list_path, encoding="utf-8") as handle:
            target, *files = [line.strip() for line in handle if line.strip()]
        for name, paths in clashes(ctags, files):
            failed = True
            shown = ", ".join(os.path.relpath(path) for path in paths)
            print(f"{target}: {name} is defined apart in {shown}; "
                  f"keep all but one of them out with varnek_unity_keep_out")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
