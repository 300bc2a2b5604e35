#!/usr/bin/env bash
# Installs a built program folder into the folder the program runs from:
#   scripts/install-program.sh BUILT_FOLDER INSTALLED_FOLDER
# The executables (the program and its .xls reader, vurivozazazu-xls, which
# the program starts from its own folder) are replaced by every build. Every
# other file (the template
# tables and settings files of ini/, the .dat masters) is copied only where
# the installed folder has none of that name (in any case): the school's
# settings, its year folders and what the suite's other programs changed in
# the folder stay as they are.
set -euo pipefail
from=${1:?built program folder}
to=${2:?installed program folder}
executables=(vurivozazazu vurivozazazu-xls)
for exe in "${executables[@]}"; do
  [ -x "$from/$exe" ] || { echo "No $exe in $from: build the program first." >&2; exit 1; }
done
mkdir -p "$to"
# Replaced by a rename, so a running copy of the program is not disturbed.
for exe in "${executables[@]}"; do
  cp "$from/$exe" "$to/.$exe.new"
  chmod 755 "$to/.$exe.new"
  mv -f "$to/.$exe.new" "$to/$exe"
done
(cd "$from" && find . -type f ! -path ./vurivozazazu ! -path ./vurivozazazu-xls ! -name .stamp -print0) |
  while IFS= read -r -d '' file; do
    dir=$(dirname "$file")
    mkdir -p "$to/$dir"
    if [ -z "$(find "$to/$dir" -maxdepth 1 -type f -iname "$(basename "$file")" -print -quit)" ]; then
      cp -p "$from/$file" "$to/$file"
    fi
  done
