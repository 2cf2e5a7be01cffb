#!/usr/bin/env python3
"""The core's folders form layers: a file may include headers of its own layer and the
layers below it, never of a layer above. Prints every offending #include line."""
import pathlib
import re
import sys

# Lowest first.
LAYERS = ["sys", "geometry", "data", "model", "project", "editor", "calc", "pricing", "drawing", "export", "report", "app"]

core = pathlib.Path(sys.argv[1])
rank = {name: i for i, name in enumerate(LAYERS)}
faults = []
for path in sorted(core.rglob("*")):
    if path.suffix not in (".h", ".cpp") or path.parent == core:
        continue
    folder = path.relative_to(core).parts[0]
    if folder not in rank:
        faults.append(f"{path}: folder '{folder}' has no place in the layers")
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        m = re.match(r'\s*#include\s+"([a-z]+)/', line)
        if m and m.group(1) in rank and rank[m.group(1)] > rank[folder]:
            faults.append(f"{path}:{number}: {folder}/ includes {m.group(1)}/ ({line.strip()})")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
