#!/usr/bin/env python3
"""The layout of tuvo's code: the sections that its runs execute, placed side by side.

On a fault in a file mapping the kernel maps the cached pages around the faulting one as well, so
code that a run touches here and there across the executable becomes resident nearly whole. Placed
side by side at the start of the code, the sections a run executes stay a fraction of it.

    code_order.py write MAP SUPERBLOCKS... >src/main/hot_code.ld
        MAP is the GNU ld link map of a tuvo linked at fixed addresses (TUVO_LINK_MAP=ON), each
        SUPERBLOCKS file the addresses (hex, one per line) where the code of one run of that
        binary began a block, as valgrind's lackey tool writes them with --trace-superblocks=yes.
        Writes the linker script that gathers every input section holding one of them into
        `.text.hot`, ahead of the rest of the code.

    code_order.py check BINARY SCRIPT
        Fails when BINARY's `.text.hot` holds less than 95 % of the bytes the script listed when it
        was written: the script no longer finds the code it names (renamed sections or objects),
        and it is time to write it again (bench/code_order.sh).

bench/code_order.sh runs the whole cycle.
"""
import bisect
import re
import subprocess
import sys
from pathlib import Path

# Input sections that hold the code of a whole object, not of one function: these are named with
# their object, the others by their (unique) function's section name alone.
WHOLE_OBJECT_SECTIONS = {".text", ".text.unlikely", ".text.startup", ".text.hot", ".text.exit"}
LISTED_BYTES = re.compile(r"^/\* listed: (\d+) bytes \*/$", re.MULTILINE)
OUTPUT_SECTION = re.compile(r"^(\.\S+)(\s+0x[0-9a-f]+\s+0x[0-9a-f]+)?\s*$")
INPUT_NAME_ALONE = re.compile(r"^ (\.\S+)\s*$")
INPUT_SECTION = re.compile(r"^ (\.\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def code_sections(map_text):
    """(start, size, section name, origin) of every input section placed in a code output section."""
    sections = []
    output = pending = None
    for line in map_text.splitlines():
        if match := OUTPUT_SECTION.match(line):
            output, pending = match.group(1), None
        elif match := INPUT_NAME_ALONE.match(line):
            pending = match.group(1)  # a long name: its address, size and origin follow below
        elif match := INPUT_SECTION.match(line):
            name = match.group(1) or pending
            pending = None
            size = int(match.group(3), 16)
            if name and size and output and output.startswith(".text"):
                sections.append((int(match.group(2), 16), size, name, match.group(4)))
        else:
            pending = None
    return sorted(sections)


def pattern(name, origin):
    """The linker script's input section description for one section of the map."""
    if name not in WHOLE_OBJECT_SECTIONS:
        return f"*({name})"
    if origin.endswith(")"):  # archive(member)
        archive, member = origin[:-1].split("(", 1)
        return f"*{Path(archive).name}:{member}({name})"
    return f"*/{Path(origin).name}({name})"


def executed(sections, addresses):
    """The sections that hold one of the addresses, in their order in the map."""
    starts = [start for start, _, _, _ in sections]
    hit = set()
    for address in addresses:
        index = bisect.bisect_right(starts, address) - 1
        if index >= 0 and address < sections[index][0] + sections[index][1]:
            hit.add(index)
    return [sections[index] for index in sorted(hit)]


def write(map_path, superblock_paths):
    addresses = set()
    for path in superblock_paths:
        addresses.update(int(word, 16) for word in Path(path).read_text().split())
    hot = executed(code_sections(Path(map_path).read_text()), addresses)
    patterns = list(dict.fromkeys(pattern(name, origin) for _, _, name, origin in hot))
    print("/* The code that tuvo's runs execute, ahead of the rest (written by bench/code_order.sh;")
    print("   see bench/code_order.py). */")
    print(f"/* listed: {sum(size for _, size, _, _ in hot)} bytes */")
    print("SECTIONS\n{\n  .text.hot :\n  {")
    for line in patterns:
        print(f"    {line}")
    print("  }\n}\nINSERT BEFORE .text;")


def check(binary, script):
    listed = int(LISTED_BYTES.search(Path(script).read_text()).group(1))
    headers = subprocess.run(["readelf", "-SW", binary], capture_output=True, text=True,
                             check=True).stdout
    placed = 0
    for line in headers.splitlines():
        fields = line.split("]", 1)[-1].split()
        if fields[:1] == [".text.hot"]:
            placed = int(fields[4], 16)
    if placed < 0.95 * listed:
        print(f"{binary}: .text.hot holds {placed} bytes of the {listed} that {script} listed; "
              "write it again with bench/code_order.sh", file=sys.stderr)
        return 1
    print(f"{binary}: .text.hot holds {placed} bytes ({listed} listed)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
