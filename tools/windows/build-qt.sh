#!/usr/bin/env bash
# Builds the Qt that Bandeli needs for 64-bit Windows, from Debian's own
# source packages of the host's Qt version and of SQLite, with Debian's
# MinGW-w64 (posix threads). Installs into a folder outside the repository
# (BANDELI_MINGW_PREFIX, default /opt/bandeli-mingw/<qt version>) and does
# nothing when that folder is already complete. Run as root on Debian 12.
# Takes about an hour of CPU time (30-35 minutes on two free cores).
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"

export DEBIAN_FRONTEND=noninteractive
bash "$here/tools/windows/install-packages.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools \
  cmake ninja-build perl python3 tcl dpkg-dev xz-utils \
  qt6-base-dev qt6-base-dev-tools

qt_deb_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
qt_version="${qt_deb_version%%[-+]*}"
prefix="${BANDELI_MINGW_PREFIX:-/opt/bandeli-mingw/$qt_version}"
if [[ -f "$prefix/.bandeli-complete" ]]; then
  echo "Windows Qt $qt_version already in $prefix"
  exit 0
fi

# Source packages need a deb-src entry; add one beside the binary entries,
# from the same mirrors, and leave it for the next run.
src_list=/etc/apt/sources.list.d/bandeli-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$src_list"
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/bandeli-deb-src.list
  fi
  apt-get update -qq
fi

work="${BANDELI_MINGW_WORK:-/var/tmp/bandeli-mingw-build}"
rm -rf "$work"
mkdir -p "$work" "$prefix"
cd "$work"
sqlite_deb_version="$(dpkg-query -W -f='${Version}' libsqlite3-0)"
apt-get source -qq "qt6-base=$qt_deb_version" "sqlite3=$sqlite_deb_version" >/dev/null 2>&1 ||
  apt-get source -qq qt6-base sqlite3 >/dev/null
qt_src="$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)"
sqlite_src="$(find "$work" -maxdepth 1 -type d -name 'sqlite3-*' | head -1)"

# SQLite as a DLL: Debian's Qt source has its bundled copy removed, and the
# program links the same library on both systems.
(
  mkdir -p "$work/sqlite-host" && cd "$work/sqlite-host"
  "$sqlite_src/configure" >/dev/null
  make -s sqlite3.c >/dev/null
  x86_64-w64-mingw32-gcc-posix -O2 -shared -o sqlite3.dll sqlite3.c \
    -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS5 \
    -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB \
    -Wl,--out-implib,libsqlite3.dll.a
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
  cp sqlite3.dll "$prefix/bin/"
  cp libsqlite3.dll.a "$prefix/lib/"
  cp sqlite3.h "$sqlite_src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp sqlite3.h "$prefix/include/"
)

mkdir -p "$work/qt-build" && cd "$work/qt-build"
"$qt_src/configure" -prefix "$prefix" -release -shared \
  -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
  -qt-host-path /usr -nomake tests -nomake examples \
  -no-dbus -no-icu -no-openssl -no-opengl -no-feature-tabletevent \
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
  -sql-sqlite -system-sqlite -sql-odbc -no-sql-psql -no-sql-mysql -no-sql-ibase -no-sql-oci -no-sql-db2 \
  -no-feature-network -no-feature-concurrent -no-feature-xml \
  -- \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" \
  >configure.log 2>&1 || { tail -60 configure.log; exit 1; }
cmake --build . --parallel "$(nproc)" >build.log 2>&1 || { tail -60 build.log; exit 1; }
cmake --install . >install.log 2>&1 || { tail -30 install.log; exit 1; }

# Qt's toolchain file names ours by an absolute path of this clone; point it
# at a copy kept beside the Qt so the prefix outlives the clone.
cp "$here/cmake/mingw-w64-x86_64.cmake" "$prefix/mingw-w64-x86_64.cmake"
sed -i "s|$here/cmake/mingw-w64-x86_64.cmake|$prefix/mingw-w64-x86_64.cmake|g" \
  "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" || true
touch "$prefix/.bandeli-complete"
rm -rf "$work"
echo "Windows Qt $qt_version installed in $prefix"
