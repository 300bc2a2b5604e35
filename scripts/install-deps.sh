#!/usr/bin/env bash
# Installs what building, running and testing the program needs on Debian 12.
# Only missing packages are installed; apt-get update runs first when any is.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  qt6-translations-l10n   # Qt's own dialogs (print preview, file dialog) in Korean
  libsodium-dev libfreexl-dev
  libxml2-dev libzip-dev libdeflate-dev   # the HTML and .xlsx readers
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libxcb1-dev zlib1g-dev
  libshp-dev   # benchmark only: the reference dBASE library the figures compare with
  libsqlite3-dev   # benchmark only: the rollback journal the cached commit is compared with
  xvfb xauth fonts-nanum imagemagick
  # The sheet reader's converters (.xlsx and HTML saved as .xls), and the
  # generator of the tests' spreadsheets.
  gnumeric libreoffice-calc-nogui
  python3-xlwt python3-openpyxl
  poppler-utils   # tests only: pdftotext reads back the text of printed lists
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
