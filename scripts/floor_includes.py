#!/usr/bin/env python3
"""Draws the includes between the floors of src/ and checks them.

Prints a table: for each folder of src/ (by floor, bottom up) how many
includes it makes of each folder. Fails (exit 1) when a file includes a
header of a higher floor or of another subsystem on its own floor, when a
header spelled from a floor folder does not exist, when two files include
each other, or when two modules include each other. The tests are held to
the same floors: tests/<folder> mirrors src/<folder> and reaches no higher
(its shared helpers in tests/tools are free to all).

A module is a header and its source of the same name in one folder
(base/dbf/table.h and table.cpp); a header named <name>_impl.h is the inside
of module <name>. Module A includes module B when any file of A includes a
header of B. Two modules that include each other are a fault, except the
accepted pairs that docs/design-rules.md lists, each with its reason, under
"Modules that include each other" (lines "- `a` and `b`: why"); an accepted
pair that no longer includes each other is a fault too, so the list stays
true.

The floors, bottom up: base, data, common, then setup, scores and tiebreak
(side by side, never on each other), shell, and the program's main.cpp.
"""
import pathlib
import re
import sys

FLOORS = {"base": 0, "data": 1, "common": 2, "setup": 3, "scores": 3, "tiebreak": 3, "shell": 4}
ORDER = ["base", "data", "common", "setup", "scores", "tiebreak", "shell", "main", "xlsreader"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ACCEPTED_SECTION = "Modules that include each other"
ACCEPTED_LINE = re.compile(r"^- `([^`]+)` and `([^`]+)`:")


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


def module_of(rel: str) -> str:
    """The module of a file under src/: its path without the suffix; an
    <name>_impl.h header belongs to module <name>."""
    stem = rel.rsplit(".", 1)[0]
    return stem[: -len("_impl")] if rel.endswith("_impl.h") else stem


def accepted_pairs(root: pathlib.Path) -> set:
    """The pairs of modules that may include each other, from the design rules."""
    pairs = set()
    inside = False
    for line in (root / "docs" / "design-rules.md").read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or (line and not line.startswith((" ", "-"))):
            inside = ACCEPTED_SECTION in line
            continue
        match = ACCEPTED_LINE.match(line) if inside else None
        if match:
            pairs.add(frozenset(match.groups()))
    return pairs


def module_faults(edges: dict, accepted: set) -> list:
    """Pairs of modules that include each other and are not accepted, and
    accepted pairs that no longer do."""
    uses = {}
    for rel, targets in edges.items():
        for target in targets:
            a, b = module_of(rel), module_of(target)
            if a != b:
                uses.setdefault(a, {}).setdefault(b, []).append(rel)
    faults = []
    mutual = set()
    for a, used in uses.items():
        for b, files in used.items():
            if a < b and a in uses.get(b, {}):
                mutual.add(frozenset((a, b)))
                if frozenset((a, b)) not in accepted:
                    back = uses[b][a]
                    faults.append(f"modules {a} and {b} include each other "
                                  f"({', '.join(sorted(set(files)))} -> {b}; {', '.join(sorted(set(back)))} -> {a})")
    for pair in sorted(accepted - mutual, key=sorted):
        faults.append("accepted pair " + " and ".join(sorted(pair)) + " no longer includes each other: "
                      "take it off the list in docs/design-rules.md")
    return faults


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
    faults += module_faults(edges, accepted_pairs(root))

    cols = [f for f in ORDER if f != "main"]
    width = max(len(f) for f in ORDER) + 2
    print("includes of" + " " * (width - 11) + "".join(f"{c:>{width}}" for c in cols))
    for row in ORDER:
        print(f"{row:<{width}}" + "".join(f"{table.get((row, c), 0) or '.':>{width}}" for c in cols))
    for fault in faults:
        print("FAULT: " + fault)
    if faults:
        return 1
    print("no include runs from a floor up or sideways between subsystems (src/ and tests/); no two files include each other;"
          " no two modules include each other but the accepted pairs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
