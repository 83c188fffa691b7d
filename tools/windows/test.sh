#!/usr/bin/env bash
# Runs the Windows build (tools/windows/build.sh) under Wine: every suite
# that needs neither CUPS nor a display, on Qt's offscreen platform, then
# the program's demo with the host's fonts hidden from Wine, which must
# print each of its documents as a PDF once within two minutes, with the
# DejaVu fonts shipped beside the program. Results go to
# build-windows/wine-results/.
# Usage: tools/windows/test.sh [suite name regex]
#   BANDELI_WINE_WINDOWS_PLATFORM=1  also what needs Qt's Windows platform,
#     on a virtual display (Xvfb): tst_report_cups prints through the
#     Windows spooler to the "Bandeli_PDF" cups-pdf queue that Wine lists
#     as a printer, and the demo runs on that platform. (Not yet run against
#     a Windows build: the default once it has passed.)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
filter=${1:-.}

# Wine; sqlite3 to read the demo's store; unixODBC and FreeTDS, which the
# wire suites reach through Wine's odbc32, registered as "FreeTDS".
bash tools/windows/install-packages.sh wine64 sqlite3 unixodbc tdsodbc xvfb poppler-utils
bash tools/register-freetds.sh

qt_deb_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
prefix="${BANDELI_MINGW_PREFIX:-/opt/bandeli-mingw/${qt_deb_version%%[-+]*}}"
out="$root/build-windows"
results="$out/wine-results"
[ -f "$out/app/bandeli.exe" ] || { echo "test.sh: build first (tools/windows/build.sh)" >&2; exit 1; }

# A Wine prefix of the build's own, made once (about half a minute).
export WINEPREFIX="${BANDELI_WINEPREFIX:-$out/wine}"
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would offer to fetch them.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=wine
winpath() { printf 'Z:%s' "${1//\//\\}"; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# Wine hands no QT_* variable of this environment to a Windows program:
# the suites' settings live in the prefix's user environment.
setenv() { "$wine" reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1; }
setenv QT_QPA_PLATFORM offscreen
setenv QT_PLUGIN_PATH "$(winpath "$prefix/plugins")"
# Each suite's fixtures are in its own source folder (tests/<folder>/data),
# handed over per suite below; a value in the prefix would win over that.
"$wine" reg delete 'HKCU\Environment' /v BANDELI_TEST_DATA /f >/dev/null 2>&1 || true
# The Qt and MinGW DLLs are found through WINEPATH.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
export WINEPATH="$(winpath "$prefix/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"

# A virtual display of its own for what runs on Qt's Windows platform.
display_pid=
start_display() {
  local n
  for n in $(seq 90 130); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    display_pid=$!
    sleep 1
    if kill -0 "$display_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "test.sh: no virtual display could be started" >&2
  return 1
}
trap '[ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true' EXIT
windows_platform_runs=${BANDELI_WINE_WINDOWS_PLATFORM:-0}
[[ $windows_platform_runs == 1 ]] && start_display

# Suites left out, with the reason (README lists them too).
declare -A skipped=(
  [tst_app_demo]="slow; follows the program through the Linux tools (pdftotext); the demo runs below instead"
)
[[ $windows_platform_runs == 1 ]] ||
  skipped[tst_report_cups]="prints through the Windows spooler on Qt's Windows platform (BANDELI_WINE_WINDOWS_PLATFORM=1)"
# Suites on Qt's Windows platform (on the virtual display) with what they
# need from this side: the print through the Windows spooler finds its PDF
# in the folder cups-pdf writes to.
cups_pdf_out=$(sed -n 's/^Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | head -1)
declare -A windows_platform=([tst_report_cups]=1)
declare -A suite_env=([tst_report_cups]="BANDELI_CUPS_PDF_OUT=$(winpath "${cups_pdf_out:-/var/spool/cups-pdf/bandeli}")")
# The wire suites reach their TDS peer through ODBC: Wine's odbc32 hands
# the calls to the host's unixODBC and its FreeTDS driver (tdsodbc). On
# Windows an ODBC driver's installer lists it under ODBC Drivers, where the
# program looks before it blames a missing driver; here that entry is made
# by hand. BANDELI_WINE_WIRE=0 leaves the wire suites out.
if [[ ${BANDELI_WINE_WIRE:-1} == 1 ]]; then
  "$wine" reg add 'HKLM\SOFTWARE\ODBC\ODBCINST.INI\ODBC Drivers' /v FreeTDS /d Installed /f >/dev/null 2>&1
  setenv BANDELI_ODBC_DRIVER FreeTDS
else
  "$wine" reg delete 'HKCU\Environment' /v BANDELI_ODBC_DRIVER /f >/dev/null 2>&1 || true
  skipped[tst_wire]="left out on request (BANDELI_WINE_WIRE=0)"
  skipped[tst_wire_program]=${skipped[tst_wire]}
  skipped[tst_wire_autostart]=${skipped[tst_wire]}
fi
# Qt frees its regular expressions' JIT stack in a thread-local destructor;
# with MinGW's thread-local storage that destructor reads freed memory when
# a std::thread ends (the TDS peer ends one per session), and the suite
# crashes in pcre2_jit_stack_free_16. Without the JIT there is no such stack.
setenv QT_ENABLE_REGEXP_JIT 0

# Suites with a bound on time measured inside, run once more when they
# fail: the render thread's check that the window's loop never stands
# still for 100 ms saw a 717 ms stall once under Wine at load 14 on two
# cores, where the scheduler, not the program, held the loop. A second
# failure counts; a pass on the second run is reported as such.
declare -A rerun_on_failure=([tst_report_render_thread]=1)

rm -rf "$results"
mkdir -p "$results"
failed=()
ran=0
passed_total=0
mapfile -t suites < <(find "$out/tests" -name 'tst_*.exe' | sort)
for exe in "${suites[@]}"; do
  name=$(basename "$exe" .exe)
  [[ $name =~ $filter ]] || continue
  if [[ -n ${skipped[$name]:-} ]]; then
    echo "SKIP $name: ${skipped[$name]}"
    continue
  fi
  report="$results/$name.txt"
  data=$root/tests/$(realpath --relative-to="$out/tests" "$(dirname "$exe")")/data
  platform=()
  [[ -n ${windows_platform[$name]:-} ]] && platform=(-platform windows)
  run_suite() {
    status=0
    # shellcheck disable=SC2086
    (cd "$(dirname "$exe")" && env BANDELI_TEST_DATA="$(winpath "$data")" ${suite_env[$name]:-} \
      timeout 300 "$wine" "$exe" "${platform[@]}" -o "$(winpath "$report"),txt" \
      >"$results/$name.wine.log" 2>&1) || status=$?
    totals=$(grep -a '^Totals:' "$report" 2>/dev/null || echo "Totals: no report")
  }
  run_suite
  again=
  if [[ $status -ne 0 && -n ${rerun_on_failure[$name]:-} ]]; then
    echo "RERUN $name (status $status): ${totals#Totals: }"
    grep -a '^FAIL!' "$report" 2>/dev/null | head -5 || true
    cp "$report" "$results/$name.first-run.txt"
    run_suite
    again=" (second run)"
  fi
  ran=$((ran + 1))
  # The spooler's PDF, read here with poppler: one page of roll paper
  # whose text reads back.
  if [[ $name == tst_report_cups && $status -eq 0 ]]; then
    spooled=$(sed -n 's/.*spooled PDF: Z:\(.*\.pdf\).*/\1/p' "$report" | head -1 | tr '\\' /)
    if [[ -z $spooled ]]; then
      echo "  spooler: no PDF named (the suite skipped: $(grep -a '^SKIP' "$report" | head -1))"
    elif ! spooled_text=$(pdftotext -layout "$spooled" - 2>/dev/null) ||
      [[ $(pdfinfo "$spooled" | sed -n 's/^Pages:[[:space:]]*//p') != 1 ]] ||
      ! grep -q 'Café torrado 500g' <<<"$spooled_text"; then
      echo "  spooler: $spooled is not one page with the sale's text:"
      pdfinfo "$spooled" | sed 's/^/    /' | head -12
      head -20 <<<"$spooled_text"
      status=1
    else
      echo "  spooler: one PDF, one page, its text reads back ($(pdffonts "$spooled" | sed -n '3,$p' | awk '{print $1}' | paste -sd ' '))"
    fi
    [[ -z $spooled ]] || rm -f "$spooled"
  fi
  if [ "$status" -eq 0 ]; then
    echo "PASS $name$again: ${totals#Totals: }"
    passed=$(sed -n 's/^Totals: \([0-9]*\) passed.*/\1/p' <<<"$totals")
    passed_total=$((passed_total + ${passed:-0}))
  else
    echo "FAIL $name (status $status): ${totals#Totals: }"
    grep -a -B1 -A3 '^FAIL!' "$report" 2>/dev/null | head -40 || true
    failed+=("$name")
  fi
done
echo "test.sh: $ran suites ran under Wine, $passed_total test functions passed, ${#failed[@]} suites failed"

demo_status=0
if [[ -z ${BANDELI_WINDOWS_NO_DEMO:-} && "." =~ $filter ]]; then
  # The demo in a fresh folder whose name has a space and letters beyond
  # ASCII, as a store's may.
  demo="$results/Demonstração da loja"
  mkdir -p "$demo"
  # With the host's fonts hidden from Wine (a fontconfig setup that lists
  # no folder): Wine lends a Windows program the host's DejaVu otherwise,
  # and the fonts shipped in the program's "fonts" folder would never be
  # shown to be the ones used. On Qt's Windows platform, as a store runs
  # it, when asked.
  no_fonts="$results/no-host-fonts.conf"
  printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$results/fontconfig-cache" >"$no_fonts"
  [[ $windows_platform_runs == 1 ]] && setenv QT_QPA_PLATFORM windows
  start=$(date +%s)
  FONTCONFIG_FILE="$no_fonts" "$wine" "$out/app/bandeli.exe" --demo "$(winpath "$demo/Banco")" >"$results/demo.log" 2>&1 &
  pid=$!
  db="$demo/Banco/VX_Principal.db"
  # Until the first print the folder does not exist: none yet, not a fault.
  count() { { find "$demo/Banco/Impressos" -name '*.pdf' 2>/dev/null || true; } | wc -l; }
  pending() { sqlite3 -readonly "$db" 'select count(*) from VX_Bandeli_Registros where Impresso is null' 2>/dev/null || echo '?'; }
  last=-1
  # The demo's entries print one by one at the queues' pace (about 85 s for
  # its eight on Linux); done is no entry pending and no new PDF for 5 s.
  while (($(date +%s) - start < 120)); do
    sleep 5
    now=$(count)
    [[ $now -gt 0 && $now -eq $last && $(pending) == 0 ]] && break
    last=$now
  done
  elapsed=$(($(date +%s) - start))
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  setenv QT_QPA_PLATFORM offscreen
  pdfs=$(count)
  dups=$(find "$demo/Banco/Impressos" -name '*.pdf' -printf '%f\n' 2>/dev/null | grep -o 'registro-[0-9]*' | sort | uniq -d || true)
  left=$(pending)
  if ((pdfs == 0)) || [ -n "$dups" ] || [ "$left" != 0 ]; then
    echo "FAIL demo: $pdfs PDFs in ${elapsed}s, pending $left, printed twice: ${dups:-none}"
    tail -30 "$results/demo.log"
    demo_status=1
  else
    echo "PASS demo: $pdfs PDFs, one per entry, none pending, settled within ${elapsed}s"
  fi
  # The fonts of the documents: the shipped DejaVu, registered by the
  # program because Wine offered none, embedded with readable text.
  shipped_line=$(grep -a 'fonts: DejaVu Sans from' "$results/demo.log" | head -1)
  echo "  ${shipped_line#* bandeli: }"
  if ((pdfs > 0)); then
    first=$(find "$demo/Banco/Impressos" -name '*.pdf' | sort | head -1)
    pdffonts "$first" | sed -n '3,$p' | awk '{print "  font: " $0}' | head -6
    # "fonts: DejaVu Sans from <program folder>\fonts (DejaVuSans.ttf, ...)"
    if [[ $shipped_line != *'\fonts (DejaVuSans'* ]] ||
      ! pdffonts "$first" | grep -q 'DejaVuSans' || ! pdftotext "$first" - | grep -q '[A-Za-z]'; then
      echo "FAIL demo fonts: the documents do not use the DejaVu shipped beside the program"
      demo_status=1
    fi
  fi
fi

((demo_status == 0)) || failed+=(demo)
((${#failed[@]} == 0)) || { echo "test.sh: failed: ${failed[*]}" >&2; exit 1; }
