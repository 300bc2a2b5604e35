#!/usr/bin/env bash
# The include check on a small tree of its own: two modules of a floor that
# include each other fail it (also through a module's _impl.h header), a pair
# the design rules accept passes, and an accepted pair that no longer
# includes each other fails it.
#   floor_includes_test.sh path/to/floor_includes.py
set -euo pipefail
check=${1:?floor_includes.py}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/src/common/kit" "$work/src/data" "$work/docs"
rules() {
    printf '# Rules of the house\n\n- Floors.\n\n## Modules that include each other\n\n'
    for pair in "$@"; do printf -- '- `%s` and `%s`: one component.\n' ${pair/:/ }; done
}
header() { printf '#pragma once\n' > "$work/src/$1.h"; }
cpp() { local file=$1; shift; : > "$work/src/$file.cpp"; for h in "$@"; do printf '#include "%s.h"\n' "$h" >> "$work/src/$file.cpp"; done; }
run() { python3 "$check" "$work" > "$work/out" 2>&1; }

# One way only: passes.
header data/owner; cpp data/owner data/owner data/context
header data/context; cpp data/context data/context
rules > "$work/docs/design-rules.md"
run || fail "a tree whose modules include one way failed: $(cat "$work/out")"

# The context reaches back to the owner from its source: fails, naming both.
cpp data/context data/context data/owner
if run; then fail "two modules that include each other passed"; fi
grep -q 'FAULT: modules data/context and data/owner include each other' "$work/out" \
    || fail "the fault does not name the pair: $(cat "$work/out")"

# Accepted in the design rules: passes.
rules data/context:data/owner > "$work/docs/design-rules.md"
run || fail "an accepted pair failed: $(cat "$work/out")"

# Through the inside of a module (owner_impl.h belongs to the owner).
cpp data/context data/context
rules > "$work/docs/design-rules.md"
header data/owner_impl; printf '#include "data/context.h"\n' > "$work/src/data/owner_impl.h"
cpp data/owner data/owner data/owner_impl
header common/kit/grid; cpp common/kit/grid common/kit/grid
run || fail "a module's inside that includes one way failed: $(cat "$work/out")"
cpp data/context data/context data/owner
if run; then fail "a pair that includes each other through an _impl.h header passed"; fi

# An accepted pair that no longer includes each other: fails, so the list stays true.
cpp data/context data/context
rules common/kit/grid:data/owner > "$work/docs/design-rules.md"
if run; then fail "a stale accepted pair passed"; fi
grep -q 'no longer includes each other' "$work/out" || fail "the stale pair is not named: $(cat "$work/out")"
echo "floor_includes: the module check holds"
