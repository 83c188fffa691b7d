#!/usr/bin/env bash
# Pictures of the Windows program's main window under Wine, on a virtual
# 1280 x 900 screen with a window manager, at 96 and 120 DPI, each checked
# to lie inside the screen: doc/pictures/windows-main-<dpi>dpi.png.
# Run after tools/windows/build.sh, as root on Debian 12.
#   tools/windows/window-pictures.sh [display number, default 32]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
number=${1:-32}
out="$root/build-windows"
[ -f "$out/app/bandeli.exe" ] || { echo "window-pictures: build first (tools/windows/build.sh)" >&2; exit 1; }
bash tools/windows/install-packages.sh wine64 xvfb openbox xdotool imagemagick

export WINEPREFIX="$out/wine-look" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=":$number"
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $wm $xvfb 2>/dev/null || true' EXIT
sleep 1
openbox >/dev/null 2>&1 &
wm=$!
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot --init >/dev/null 2>&1
  wineserver -w
fi
qt_deb_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
prefix="${BANDELI_MINGW_PREFIX:-/opt/bandeli-mingw/${qt_deb_version%%[-+]*}}"
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export WINEPATH="$(winpath "$prefix/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
wine reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d "$(winpath "$prefix/plugins")" /f >/dev/null 2>&1
wine reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM /f >/dev/null 2>&1 || true

for dpi in 96 120; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  # Inside the prefix's C: drive, so that the window shows a store's kind
  # of path, not the build machine's.
  demo="$WINEPREFIX/drive_c/Bandeli/Banco"
  rm -rf "$demo"
  wine "$out/app/bandeli.exe" --demo 'C:\Bandeli\Banco' >"$out/look-$dpi.log" 2>&1 &
  program=$!
  for _ in $(seq 90); do
    grep -aq 'connected to' "$out/look-$dpi.log" && break
    sleep 1
  done
  # The lists fill at the queues' pace: the first prints are in.
  sleep 25
  # The main window: the tall one named Bandeli (the chooser has closed).
  window=
  best=0
  for w in $(xdotool search --onlyvisible --name '^Bandeli$' 2>/dev/null || true); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if ((HEIGHT > best)); then best=$HEIGHT; window=$w; fi
  done
  [ -n "$window" ] || { tail -20 "$out/look-$dpi.log" >&2; echo "window-pictures: no main window at $dpi DPI" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "window-pictures: $dpi DPI: main window at x=$X y=$Y, $WIDTH x $HEIGHT, on a 1280 x 900 screen"
  if ((X < 0 || Y < 0 || X + WIDTH > 1280 || Y + HEIGHT > 900)); then
    echo "window-pictures: the main window does not lie inside the screen at $dpi DPI" >&2
    exit 1
  fi
  import -window root "$out/screen-$dpi.png"
  convert "$out/screen-$dpi.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "doc/pictures/windows-main-${dpi}dpi.png"
  kill "$program" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$program" 2>/dev/null || true
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
