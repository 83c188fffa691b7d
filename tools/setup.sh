#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine (run as root) and builds Bandeli into
# ./build: installs the packages, starts the print spooler with a PDF
# printer for the tests, makes sure the FreeTDS ODBC driver is registered,
# then configures and builds (warnings as errors, hardened as the package
# is). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc libgl-dev
  libsqlite3-dev sqlite3
  unixodbc unixodbc-dev tdsodbc libssl-dev ca-certificates
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils libcups2-dev
  libbenchmark-dev libcairo2-dev libzint-dev zbar-tools
  fonts-wine fonts-dejavu-core qt6-translations-l10n
  file desktop-file-utils lintian librsvg2-bin appstream dbus-daemon
  clang libclang-rt-14-dev clang-tidy
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

bash tools/start-printing.sh
bash tools/register-freetds.sh

# Every warning of the project's own code is an error here, and the build
# takes the distribution's hardening flags, as the Debian package needs.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBANDELI_WARNINGS_AS_ERRORS=ON -DBANDELI_DPKG_BUILDFLAGS=ON >/dev/null
cmake --build build -j "$(nproc)"
