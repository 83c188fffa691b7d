#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own
# (build-windows/wine-install): a silent install, the installed program's
# version, an uninstall refused while the program runs (whose data folder
# must be the user's %LOCALAPPDATA%\Bandeli\Banco), a second install over
# the first that keeps that data, a silent uninstall, and nothing of it
# left in Program Files, the Start menu or the registry, the data kept.
#   tools/windows/check-installer.sh <setup.exe> <version>
set -euo pipefail
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
cd "$(dirname "$0")/../.."
root=$(pwd)
[ -f "$setup" ] || { echo "check-installer: no $setup" >&2; exit 1; }
fail() { echo "check-installer: $*" >&2; exit 1; }
step() { echo "check-installer: $*"; }


# The installer's own prefix, so that nothing from the suites' runs counts.
export WINEPREFIX="$root/build-windows/wine-install"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1
wineserver -w
program_files="$WINEPREFIX/drive_c/Program Files"
installed="$program_files/Bandeli"
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Bandeli'

wine "$setup" /S
wineserver -w
[ -f "$installed/bandeli.exe" ] || fail "the silent install put no bandeli.exe into Program Files"
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Bandeli.lnk" ] ||
  fail "the install made no Start menu entry"
wine reg query "$run_key" /v DisplayVersion 2>/dev/null | grep -q "$version" || fail "the install registered no uninstaller"

# The installed program alone, without the build's Qt: its own DLLs and
# plug-ins must do.
out=$(wine 'C:\Program Files\Bandeli\bandeli.exe' --version)
[ "$out" = "bandeli $version" ] || fail "installed --version said '$out'"
step "installed: $out"

# While the program runs, the uninstaller refuses (silently: status 2) and
# leaves everything in place. The program runs headless on the offscreen
# platform, which only the build's Qt carries.
qt_deb_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
prefix="${BANDELI_MINGW_PREFIX:-/opt/bandeli-mingw/${qt_deb_version%%[-+]*}}"
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d "Z:${prefix//\//\\}\\plugins" /f >/dev/null 2>&1
# Its demo store goes to the default data folder, which for a program
# under Program Files is the user's %LOCALAPPDATA%\Bandeli\Banco.
wine 'C:\Program Files\Bandeli\bandeli.exe' --demo >/dev/null 2>&1 &
running=$!
data=
for _ in $(seq 60); do
  data=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Bandeli/Banco/VX_Principal.db' 2>/dev/null | head -1)
  [ -n "$data" ] && break
  sleep 1
done
[ -n "$data" ] || fail "the installed program made no data folder in %LOCALAPPDATA%\\Bandeli\\Banco"
# Run in place (_?=, which NSIS reads only unquoted, hence the batch
# file) so that its status comes back.
printf '@"C:\\Program Files\\Bandeli\\uninstall.exe" /S _?=C:\\Program Files\\Bandeli\r\n@exit /b %%errorlevel%%\r\n' \
  >"$WINEPREFIX/drive_c/uninstall-in-place.bat"
status=0
wine cmd /c 'C:\uninstall-in-place.bat' || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller did not refuse while the program ran (status $status)"
[ -f "$installed/bandeli.exe" ] || fail "the refused uninstall removed files"
kill "$running" 2>/dev/null || true
wineserver -k 2>/dev/null || true
wait "$running" 2>/dev/null || true
step "uninstall refused while the program ran"

# A second install over the first replaces the program in place and keeps
# the user's data.
wine "$setup" /S
wineserver -w
[ -f "$installed/bandeli.exe" ] || fail "the second install lost bandeli.exe"
out=$(wine 'C:\Program Files\Bandeli\bandeli.exe' --version)
[ "$out" = "bandeli $version" ] || fail "after the second install --version said '$out'"
[ -f "$data" ] || fail "the second install removed the user's data"
step "installed again over the first; data kept"

# The real uninstall copies itself away and removes everything it put in.
wine 'C:\Program Files\Bandeli\uninstall.exe' /S
wineserver -w
if [ -e "$installed" ]; then
  find "$installed" >&2
  fail "Program Files still holds Bandeli"
fi
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Bandeli.lnk" ] ||
  fail "the Start menu entry is left"
if wine reg query "$run_key" >/dev/null 2>&1; then fail "the uninstaller's registry key is left"; fi
# The user's data stays.
[ -f "$data" ] || fail "the uninstall removed the user's data"
step "uninstalled; Program Files holds nothing of Bandeli"
