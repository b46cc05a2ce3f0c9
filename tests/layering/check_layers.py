#!/usr/bin/env python3
"""Holds the code to the layers that the build declares.

Reads the build's layers.txt (one line per library: name, folder, the libraries it links directly)
and checks that
  * every #include of a header in another library's folder names a library that the including one
    links, directly or through the libraries below it, so no lower layer reaches into a higher one;
  * the README's layout table lists exactly these libraries, each with its folder and the libraries
    it links.
Prints every breach and exits 1 when there is one.

usage: check_layers.py LAYERS_TXT SOURCE_DIR
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# | `src/platform/text` | `tuvo_text` | `tuvo_core` | what the folder holds |
README_ROW = re.compile(r"^\| `([^`]+)` \| `(tuvo[a-z_-]*)` \| ([^|]*)\|", re.M)


def read_layers(path):
    layers = {}
    for line in Path(path).read_text().splitlines():
        if line.strip():
            name, folder, *deps = line.split()
            layers[name] = (folder, set(deps))
    return layers


def below(layers, name, seen=None):
    seen = set() if seen is None else seen
    for dep in layers[name][1]:
        if dep not in seen:
            seen.add(dep)
            below(layers, dep, seen)
    return seen


def folder_of(header):
    """The folder of an included header: the service's headers are named from the top
    ("server/api/x.hpp"), the client's from src/ ("platform/net/x.hpp")."""
    if "/" not in header:
        return None
    folder = header.rsplit("/", 1)[0]
    return folder if folder.startswith("server/") else "src/" + folder


def include_breaches(layers, source_dir):
    owner = {folder: name for name, (folder, _) in layers.items()}
    breaches = []
    for name, (folder, _) in sorted(layers.items()):
        allowed = below(layers, name) | {name}
        for path in sorted((source_dir / folder).glob("*.[ch]pp")):
            for header in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                if (path.parent / header).exists():
                    continue  # a header of the same folder, named relative to it
                header_folder = folder_of(header)
                library = owner.get(header_folder)
                if library is None:
                    breaches.append(f"{path.relative_to(source_dir)}: includes \"{header}\", "
                                    "which belongs to no library")
                elif library not in allowed:
                    breaches.append(f"{path.relative_to(source_dir)} ({name}): includes "
                                    f"\"{header}\" of {library}, which {name} does not link")
    return breaches


def readme_breaches(layers, source_dir):
    rows = {library: (folder, set(re.findall(r"`(tuvo[a-z_-]*)`", links)))
            for folder, library, links in README_ROW.findall(
                (source_dir / "README.md").read_text(encoding="utf-8"))}
    breaches = []
    for name in sorted(set(layers) | set(rows)):
        if name not in rows:
            breaches.append(f"README.md: the layout table has no row for {name}")
        elif name not in layers:
            breaches.append(f"README.md: the layout table lists {name}, which the build lacks")
        elif rows[name] != layers[name]:
            folder, deps = layers[name]
            breaches.append(f"README.md: the row of {name} says {rows[name][0]} linking "
                            f"{sorted(rows[name][1])}; the build has {folder} linking {sorted(deps)}")
    return breaches


def main():
    layers = read_layers(sys.argv[1])
    source_dir = Path(sys.argv[2])
    breaches = include_breaches(layers, source_dir) + readme_breaches(layers, source_dir)
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
