#!/usr/bin/env bash
# Installs a built program folder into the folder the program runs from:
#   scripts/install-program.sh BUILT_FOLDER INSTALLED_FOLDER
# The executable is replaced by every build. Every other file (the template
# tables and settings files of ini/, the .dat masters) is copied only where
# the installed folder has none of that name (in any case): the school's
# settings, its year folders and what the suite's other programs changed in
# the folder stay as they are.
set -euo pipefail
from=${1:?built program folder}
to=${2:?installed program folder}
[ -x "$from/vurivozazazu" ] || { echo "No program in $from: build it first." >&2; exit 1; }
mkdir -p "$to"
# Replaced by a rename, so a running copy of the program is not disturbed.
cp "$from/vurivozazazu" "$to/.vurivozazazu.new"
chmod 755 "$to/.vurivozazazu.new"
mv -f "$to/.vurivozazazu.new" "$to/vurivozazazu"
(cd "$from" && find . -type f ! -path ./vurivozazazu ! -name .stamp -print0) |
  while IFS= read -r -d '' file; do
    dir=$(dirname "$file")
    mkdir -p "$to/$dir"
    if [ -z "$(find "$to/$dir" -maxdepth 1 -type f -iname "$(basename "$file")" -print -quit)" ]; then
      cp -p "$from/$file" "$to/$file"
    fi
  done
