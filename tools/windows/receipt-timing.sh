#!/usr/bin/env bash
# The cost of a receipt on Windows (under Wine) and on Linux, same machine:
# the demo run on each in turn, a fresh store each time, and the time each
# print took as the program logs it ("printed <document> (<printer>) in
# <n> ms": from the template's read to the PDF written). Prints the median
# per document of each system over all runs.
#   tools/windows/receipt-timing.sh <Linux build folder> [runs, default 3]
#   BANDELI_TIMING_PLATFORM  Qt's platform for the Windows program: windows
#                            (the default, as in a store; needs DISPLAY) or
#                            offscreen
# Run after tools/windows/build.sh and tools/windows/test.sh (whose Wine
# prefix it uses).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
linux_build=$(cd "$1" && pwd)
runs=${2:-3}
out="$root/build-windows"
work="$out/receipt-timing"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="${BANDELI_WINEPREFIX:-$out/wine}" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
qt_deb_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
prefix="${BANDELI_MINGW_PREFIX:-/opt/bandeli-mingw/${qt_deb_version%%[-+]*}}"
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export WINEPATH="$(winpath "$prefix/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
platform=${BANDELI_TIMING_PLATFORM:-windows}
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d "$platform" /f >/dev/null 2>&1
trap "wine reg add 'HKCU\\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1" EXIT

# One demo run: until its eight entries are printed (or 120 s).
run_demo() {
  local system=$1 folder=$2 log=$3 pid
  if [[ $system == windows ]]; then
    wine "$out/app/bandeli.exe" --demo "$(winpath "$folder")" >"$log" 2>&1 &
  else
    QT_QPA_PLATFORM=offscreen "$linux_build/app/bandeli" --demo "$folder" >"$log" 2>&1 &
  fi
  pid=$!
  for _ in $(seq 240); do
    (($(grep -c 'printed .* in [0-9]* ms' "$log" 2>/dev/null || true) >= 8)) && break
    sleep 0.5
  done
  kill "$pid" 2>/dev/null || true
  [[ $system == windows ]] && { wineserver -k 2>/dev/null || true; }
  wait "$pid" 2>/dev/null || true
  grep -o 'printed .* in [0-9]* ms' "$log" | sed 's/.* in \([0-9]*\) ms/\1/' >>"$work/$system.ms"
}

for i in $(seq "$runs"); do
  for system in windows linux; do
    run_demo "$system" "$work/$system-$i" "$work/$system-$i.log"
  done
done
median() { sort -n "$1" | awk '{a[NR]=$1} END {if (NR==0) print "-"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
echo "receipt-timing: $runs runs of the demo each (Windows on Qt's $platform platform), load average $(cut -d' ' -f1-3 /proc/loadavg)"
for system in windows linux; do
  echo "receipt-timing: $system: $(wc -l <"$work/$system.ms") prints, median $(median "$work/$system.ms") ms," \
    "each: $(sort -n "$work/$system.ms" | paste -sd' ')"
done
