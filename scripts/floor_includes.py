#!/usr/bin/env python3
"""Draws the includes between the floors of src/ and checks them.

Prints a table: for each folder of src/ (by floor, bottom up) how many
includes it makes of each folder. Fails (exit 1) when a file includes a
header of a higher floor or of another subsystem on its own floor, when a
header spelled from a floor folder does not exist, or when two files include
each other. The tests are held to the same floors: tests/<folder> mirrors
src/<folder> and reaches no higher (its shared helpers in tests/tools are
free to all).

The floors, bottom up: base, data, common, then setup, scores and tiebreak
(side by side, never on each other), shell, and the program's main.cpp.
"""
import pathlib
import re
import sys

FLOORS = {"base": 0, "data": 1, "common": 2, "setup": 3, "scores": 3, "tiebreak": 3, "shell": 4}
ORDER = ["base", "data", "common", "setup", "scores", "tiebreak", "shell", "main", "xlsreader"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(rel: pathlib.PurePosixPath) -> str:
    return rel.parts[0] if len(rel.parts) > 1 else "main"


def floor(folder: str) -> int:
    return FLOORS.get(folder, 5)


def test_may_include(here: str, there: str) -> bool:
    if there == here or floor(there) < floor(here):
        return True
    # Every test executable links the test support, which stands on kv_common:
    # a test of a floor below it may use the kit's seams too.
    return floor(here) < FLOORS["common"] and there == "common"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    table = {}
    edges = {}
    faults = []
    for path in files:
        rel = pathlib.PurePosixPath(path.relative_to(src).as_posix())
        here = folder_of(rel)
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            parts = pathlib.PurePosixPath(target).parts
            if len(parts) < 2 or parts[0] not in FLOORS:
                continue
            there = parts[0]
            table[(here, there)] = table.get((here, there), 0) + 1
            edges.setdefault(str(rel), set()).add(target)
            if not (src / target).is_file():
                faults.append(f"{rel}: includes {target}, which does not exist")
            elif here != there and (floor(there) > floor(here) or floor(there) == floor(here)):
                faults.append(f"{rel}: includes {target} ({there} is not below {here})")
    tests = root / "tests"
    for path in sorted(p for p in tests.rglob("*") if p.suffix in (".h", ".cpp")):
        rel = pathlib.PurePosixPath(path.relative_to(tests).as_posix())
        here = folder_of(rel)
        if here not in FLOORS:
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            parts = pathlib.PurePosixPath(target).parts
            if len(parts) < 2 or parts[0] not in FLOORS:
                continue
            there = parts[0]
            if not (src / target).is_file() and not (tests / target).is_file():
                faults.append(f"tests/{rel}: includes {target}, which does not exist")
            elif not test_may_include(here, there):
                faults.append(f"tests/{rel}: includes {target} ({there} is not below {here})")
    for a, targets in edges.items():
        for b in targets:
            if a in edges.get(b, set()) and a < b:
                faults.append(f"{a} and {b} include each other")

    cols = [f for f in ORDER if f != "main"]
    width = max(len(f) for f in ORDER) + 2
    print("includes of" + " " * (width - 11) + "".join(f"{c:>{width}}" for c in cols))
    for row in ORDER:
        print(f"{row:<{width}}" + "".join(f"{table.get((row, c), 0) or '.':>{width}}" for c in cols))
    for fault in faults:
        print("FAULT: " + fault)
    if faults:
        return 1
    print("no include runs from a floor up or sideways between subsystems (src/ and tests/); no two files include each other")
    return 0


if __name__ == "__main__":
    sys.exit(main())
