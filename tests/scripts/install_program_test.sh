#!/usr/bin/env bash
# The program folder's installation: a new build replaces the executable and
# adds what is missing, and never touches the school's settings, its year
# folders or a file the folder holds under another case of its name.
#   install_program_test.sh path/to/install-program.sh
set -euo pipefail
install=${1:?install-program.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
same() { [ "$(cat "$1")" = "$2" ] || fail "$1 holds '$(cat "$1")', expected '$2'"; }

built=$work/build/program
home=$work/home
mkdir -p "$built/ini"
printf '#!/bin/sh\necho one\n' > "$built/vurivozazazu"
printf '#!/bin/sh\necho reader one\n' > "$built/vurivozazazu-xls"
chmod +x "$built/vurivozazazu" "$built/vurivozazazu-xls"
echo "template" > "$built/ini/school.dbf"
echo "directory" > "$built/ini/SCHDIR.DBF"
echo "[year]" > "$built/ini/KvWin.ini"
echo "master" > "$built/subcode.dat"
touch "$built/ini/.stamp"

# A first installation: the whole folder.
"$install" "$built" "$home"
[ "$("$home/vurivozazazu")" = one ] || fail "the installed program does not run"
[ "$("$home/vurivozazazu-xls")" = "reader one" ] || fail "the .xls reader was not installed beside the program"
same "$home/ini/school.dbf" template
same "$home/ini/KvWin.ini" "[year]"
same "$home/subcode.dat" master
[ ! -e "$home/ini/.stamp" ] || fail "the build's stamp was installed"

# The school works: settings, a year folder, a directory kept in lower case.
echo "pwd=secret" > "$home/ini/KvWin.ini"
mkdir "$home/2026data"
echo "scores" > "$home/2026data/school.dbf"
mv "$home/ini/SCHDIR.DBF" "$home/ini/schdir.dbf"
echo "edited directory" > "$home/ini/schdir.dbf"
echo "changed by a sibling" > "$home/subcode.dat"

# A rebuild: a new executable, a changed template, a new file.
printf '#!/bin/sh\necho two\n' > "$built/vurivozazazu"
printf '#!/bin/sh\necho reader two\n' > "$built/vurivozazazu-xls"
echo "new template" > "$built/ini/school.dbf"
echo "new" > "$built/ini/partname.dbf"
"$install" "$built" "$home"
[ "$("$home/vurivozazazu")" = two ] || fail "the executable was not replaced"
[ "$("$home/vurivozazazu-xls")" = "reader two" ] || fail "the .xls reader was not replaced"
same "$home/ini/KvWin.ini" "pwd=secret"
same "$home/2026data/school.dbf" scores
same "$home/ini/schdir.dbf" "edited directory"
[ ! -e "$home/ini/SCHDIR.DBF" ] || fail "a second directory was installed beside the school's"
same "$home/subcode.dat" "changed by a sibling"
same "$home/ini/school.dbf" template
same "$home/ini/partname.dbf" new

# Without a built program, or without its reader, nothing is installed.
rm "$built/vurivozazazu-xls"
if "$install" "$built" "$work/other" 2>/dev/null; then fail "installed without the .xls reader"; fi
[ ! -e "$work/other" ] || fail "a folder was made without the .xls reader"
rm "$built/vurivozazazu"
if "$install" "$built" "$work/other" 2>/dev/null; then fail "installed without a program"; fi
[ ! -e "$work/other" ] || fail "a folder was made without a program"
echo "install-program: all cases passed"
