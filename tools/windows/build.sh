#!/usr/bin/env bash
# Cross-builds Bandeli for 64-bit Windows into ./build-windows with the Qt
# that tools/windows/build-qt.sh installed (BANDELI_MINGW_PREFIX, default
# /opt/bandeli-mingw/<host Qt version>): the program at
# build-windows/app/bandeli.exe, the suites beside their Linux places, the
# folder the installer carries (build-windows/stage) and the installer
# build-windows/bandeli-<version>-setup.exe. Run as root on Debian 12.
#   BANDELI_WINDOWS_TARGETS  what to build (default: everything)
#   BANDELI_WINDOWS_NO_INSTALLER=1  stop before the installer
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

bash tools/windows/install-packages.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 \
  cmake ninja-build nsis icoutils librsvg2-bin fonts-dejavu-core qt6-translations-l10n \
  qt6-base-dev qt6-base-dev-tools

qt_deb_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
qt_version="${qt_deb_version%%[-+]*}"
prefix="${BANDELI_MINGW_PREFIX:-/opt/bandeli-mingw/$qt_version}"
if [[ ! -f "$prefix/.bandeli-complete" ]]; then
  echo "build.sh: no Windows Qt in $prefix; run tools/windows/build-qt.sh first" >&2
  exit 1
fi
export BANDELI_MINGW_PREFIX="$prefix"
# The host's pkg-config would offer Linux libraries (cairo) to the cross
# build; only MinGW's own .pc files may be found.
export PKG_CONFIG_LIBDIR=/usr/x86_64-w64-mingw32/lib/pkgconfig
export PKG_CONFIG_PATH=

out="$root/build-windows"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" \
  -DBANDELI_WARNINGS_AS_ERRORS=ON \
  "${launcher[@]}" >/dev/null
# shellcheck disable=SC2086
cmake --build "$out" -j "$(nproc)" ${BANDELI_WINDOWS_TARGETS:+--target $BANDELI_WINDOWS_TARGETS}

version=$(sed -n 's/^project(Bandeli VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -f "$out/app/bandeli.exe" ] || { echo "build.sh: $out/app/bandeli.exe was not built" >&2; exit 1; }

# The fonts the shipped templates name and Qt's Portuguese texts travel
# with the program, which looks for them in its own "fonts" and
# "translations" folders. They go beside the built program and every suite
# too, so that runs from the build tree look and speak as installed.
fonts=(DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf)
translations=(/usr/share/qt6/translations/qt_pt_BR.qm /usr/share/qt6/translations/qtbase_pt_BR.qm)
for d in "$out/app" $(find "$out/tests" -name 'tst_*.exe' -printf '%h\n' 2>/dev/null | sort -u); do
  mkdir -p "$d/fonts" "$d/translations"
  for f in "${fonts[@]}"; do cp -u "/usr/share/fonts/truetype/dejavu/$f" "$d/fonts/"; done
  cp -u "${translations[@]}" "$d/translations/"
done

# The installer's folder: what windeployqt would gather, written out.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
stage="$out/stage"
rm -rf "$stage"
mkdir -p "$stage"/{platforms,sqldrivers,styles,imageformats,translations,fonts}
cp "$out/app/bandeli.exe" "$stage/"
for m in Core Gui Widgets PrintSupport Sql; do cp "$prefix/bin/Qt6$m.dll" "$stage/"; done
cp "$prefix/bin/sqlite3.dll" "$stage/"
cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$prefix/plugins/sqldrivers/qsqlite.dll" "$prefix/plugins/sqldrivers/qsqlodbc.dll" "$stage/sqldrivers/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
for p in qjpeg qgif qico; do cp "$prefix/plugins/imageformats/$p.dll" "$stage/imageformats/"; done
cp "${translations[@]}" "$stage/translations/"
for f in "${fonts[@]}"; do cp "/usr/share/fonts/truetype/dejavu/$f" "$stage/fonts/"; done
find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded

# What the store's administrator needs for the server and the workstations:
# a store with Windows only has no Debian package to take them from.
mkdir -p "$stage"/{sql,doc}
cp sql/bandeli-queue-tables.sql sql/bandeli-login.sql sql/recommended-erp-indexes.sql "$stage/sql/"
cp doc/store-administrator-guide.md doc/network-list-format.md doc/windows.md "$stage/doc/"

# The icon the build made for the executable's resources (the drawing at
# the sizes the Start menu and Explorer use), for the shortcut and the
# uninstall entry.
cp "$out/app/bandeli.ico" "$stage/"

[[ ${BANDELI_WINDOWS_NO_INSTALLER:-} == 1 ]] && exit 0

bash tools/windows/make-installer.sh "$stage" "$version" "$out/bandeli-$version-setup.exe"
echo "build.sh: $out/app/bandeli.exe and $out/bandeli-$version-setup.exe"
