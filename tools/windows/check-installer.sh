#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own
# (build-windows/wine-install): a silent install that switches the start
# with Windows on (/AUTOSTART=1), the installed program's version, the
# start values of the machine and of "--autostart on" (both with
# --at-login), an uninstall refused while the program runs (whose data
# folder must be the user's %LOCALAPPDATA%\Bandeli\Banco), a second
# install over the first that keeps that data and drops the start with
# Windows, a silent uninstall, and nothing of it left in Program Files,
# the Start menu or the registry, the data kept.
#   tools/windows/check-installer.sh <setup.exe> <version>
#   BANDELI_CHECK_START_AND_RESTART=1  also: the program started as the
#     start value says, against a server that refuses the connection, must
#     say it tries again and keep running; and restarts after the program
#     was ended by wineserver -k must never be refused. (Not yet run
#     against a Windows build: the default once they have passed.)
#   BANDELI_RESTARTS   how many such restarts (default 2)
#   BANDELI_AT_LOGIN_RETRY=1  also wait for the second try (30 s later)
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
start_key='Software\Microsoft\Windows\CurrentVersion\Run'
installed_command='"C:\Program Files\Bandeli\bandeli.exe" --at-login'
# The data of a Run value named Bandeli (empty when there is none).
start_value() {
  { wine reg query "$1\\$start_key" /v Bandeli 2>/dev/null || true; } | tr -d '\r' |
    sed -n 's/^ *Bandeli *REG_SZ *//p'
}

wine "$setup" /S /AUTOSTART=1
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

# The start with Windows: the machine's value from /AUTOSTART=1, the
# user's from --autostart on; both wait for the server (--at-login).
[ "$(start_value HKLM)" = "$installed_command" ] ||
  fail "/AUTOSTART=1 wrote the machine's start value '$(start_value HKLM)'"
wine 'C:\Program Files\Bandeli\bandeli.exe' --autostart on >/dev/null
[ "$(start_value HKCU)" = "$installed_command" ] ||
  fail "--autostart on wrote the user's start value '$(start_value HKCU)'"
step "start values: $installed_command"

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

if [[ ${BANDELI_CHECK_START_AND_RESTART:-0} == 1 ]]; then
  # Started as the start value says, after a reboot with the server not up:
  # the network's server refuses the connection; the program says it will
  # try again and keeps running.
  wine reg add 'HKLM\SOFTWARE\ODBC\ODBCINST.INI\ODBC Drivers' /v FreeTDS /d Installed /f >/dev/null 2>&1
  wine reg add 'HKCU\Environment' /v BANDELI_ODBC_DRIVER /d FreeTDS /f >/dev/null 2>&1
  mkdir -p "$WINEPREFIX/drive_c/Merkan7"
  printf '<CONEXAO>\r\n<Tipo>SQL</Tipo>\r\n<Servidor>127.0.0.1,1</Servidor>\r\n<Usuario>sa</Usuario>\r\n<Senha>x</Senha>\r\n<Descricao>Loja Centro</Descricao>\r\n</CONEXAO>\r\n' \
    >"$WINEPREFIX/drive_c/Merkan7/ArqID7.txt"
  log="$root/build-windows/at-login.log"
  wine 'C:\Program Files\Bandeli\bandeli.exe' --at-login >"$log" 2>&1 &
  waiting=$!
  tries=1
  [[ ${BANDELI_AT_LOGIN_RETRY:-} == 1 ]] && tries=2
  tries_seen() {
    local n
    n=$(grep -ac 'started at login: trying again' "$log" 2>/dev/null) || true
    echo "${n:-0}"
  }
  for _ in $(seq $((tries * 40))); do
    (($(tries_seen) >= tries)) && break
    kill -0 "$waiting" 2>/dev/null || break
    sleep 1
  done
  kill -0 "$waiting" 2>/dev/null || { tail -20 "$log" >&2; fail "started at login without a server, the program ended"; }
  (($(tries_seen) >= tries)) || { tail -20 "$log" >&2; fail "started at login without a server, the program did not wait"; }
  grep -a 'could not connect\|trying again' "$log" | sed 's/^/check-installer:   /' | head -4
  wineserver -k 2>/dev/null || true
  wait "$waiting" 2>/dev/null || true
  rm -f "$WINEPREFIX/drive_c/Merkan7/ArqID7.txt" "$log"
  step "started at login without a server: waits and tries again ($tries tries seen)"

  # Ended hard (as by Task Manager or a power cut), the program never
  # refuses the next start: a copy that is gone holds nothing. Wine hands
  # the next process the id the ended one had, which a lock judged by
  # process id takes for a copy still running.
  restarts=${BANDELI_RESTARTS:-2}
  demo_folder="$WINEPREFIX/drive_c/restart-demo"
  for i in $(seq "$restarts"); do
    run_log="$root/build-windows/restart-$i.log"
    wine 'C:\Program Files\Bandeli\bandeli.exe' --demo 'C:\restart-demo' >"$run_log" 2>&1 &
    copy=$!
    for _ in $(seq 60); do
      grep -aq 'console claim held' "$run_log" && break
      kill -0 "$copy" 2>/dev/null || break
      sleep 0.5
    done
    grep -aq 'console claim held' "$run_log" || { tail -20 "$run_log" >&2; fail "start $i after a hard end was refused"; }
    wineserver -k 2>/dev/null || true
    wait "$copy" 2>/dev/null || true
  done
  rm -rf "$demo_folder" "$root"/build-windows/restart-*.log
  step "started $restarts times, each after wineserver -k: never refused"
fi

# A second install over the first replaces the program in place and keeps
# the user's data.
wine "$setup" /S
wineserver -w
[ -f "$installed/bandeli.exe" ] || fail "the second install lost bandeli.exe"
out=$(wine 'C:\Program Files\Bandeli\bandeli.exe' --version)
[ "$out" = "bandeli $version" ] || fail "after the second install --version said '$out'"
[ -f "$data" ] || fail "the second install removed the user's data"
[ -z "$(start_value HKLM)" ] || fail "installed again without /AUTOSTART=1, the machine's start value stayed"
step "installed again over the first; data kept, no start with Windows"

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
[ -z "$(start_value HKCU)" ] || fail "the uninstall left the user's start value"
# The user's data stays.
[ -f "$data" ] || fail "the uninstall removed the user's data"
step "uninstalled; Program Files holds nothing of Bandeli"
