#!/usr/bin/env bash
# Builds the Debian package from the existing ./build folder, checks its
# desktop entries, its AppStream data (a real id, the menu entry named after
# it) and the package itself (hardening included; Qt's Portuguese texts
# among its dependencies), installs it, checks both manual pages against
# --help, runs the installed program (its version, and a 20-second demo in
# a fresh folder that must print at least one PDF and write its log 0600 in
# a 0700 folder; autostart entries with TryExec), then purges it and checks
# that nothing of it is left outside the user's folders. Run as root on a
# machine set up by tools/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

fail() { echo "ci-package: $*" >&2; exit 1; }

rm -f build/bandeli_*.deb
# Only what the package holds is built here; cpack then installs it into
# its staging folder.
cmake --build build --target bandeli bandeli_package_files >/dev/null
(cd build && cpack -G DEB >/dev/null)
debs=(build/bandeli_*.deb)
((${#debs[@]} == 1)) && [ -f "${debs[0]}" ] || fail "expected one package in build/, found: ${debs[*]}"
deb=${debs[0]}
echo "ci-package: built $deb"

# The AppStream id is a real reverse-DNS name, and the menu entry is named
# after it.
metainfo=(packaging/*.metainfo.xml)
((${#metainfo[@]} == 1)) || fail "expected one AppStream file, found: ${metainfo[*]}"
appstream_id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "${metainfo[0]}")
[[ $appstream_id =~ ^[a-z0-9]+(\.[a-z0-9_-]+){2,}$ && $appstream_id != *example* ]] \
  || fail "the AppStream id \"$appstream_id\" is no real reverse-DNS name"
[ "${metainfo[0]}" = "packaging/$appstream_id.metainfo.xml" ] || fail "the AppStream file is not named after its id"
grep -q "<launchable type=\"desktop-id\">$appstream_id.desktop</launchable>" "${metainfo[0]}" \
  || fail "the AppStream data does not launch $appstream_id.desktop"
desktop-file-validate "packaging/$appstream_id.desktop" packaging/bandeli-autostart.desktop
grep -q '^TryExec=' packaging/bandeli-autostart.desktop || fail "the system autostart entry has no TryExec"
appstreamcli validate --no-net --pedantic "${metainfo[0]}"

# Qt's own texts in Portuguese come with the package; Qt's SQLite driver,
# which the program never loads, does not.
relations=$(dpkg-deb -f "$deb" Depends Recommends)
grep -q 'qt6-translations-l10n' <<<"$relations" || fail "neither Depends nor Recommends carries qt6-translations-l10n"
! grep -q 'libqt6sql6-sqlite' <<<"$relations" || fail "the package still depends on Qt's SQLite driver"
# Errors fail the step, and so does a program linked without the
# distribution's hardening (tools/setup.sh configures it in). Lintian's
# informational hardening-no-fortify-functions is no such sign: it shows
# whenever no call could be given a checked form at compile time.
lintian --fail-on error --display-info "$deb" | tee build/lintian.log
if grep -E 'hardening-no-(bindnow|relro|pie)' build/lintian.log; then
  fail "the program lacks the distribution's hardening flags"
fi

apt-get install -y -qq "./$deb" >/dev/null
[ "$(command -v bandeli)" = /usr/bin/bandeli ] || fail "bandeli is not installed in /usr/bin"
installed=$(mktemp)
dpkg -L bandeli >"$installed"

[ -f "/usr/share/applications/$appstream_id.desktop" ] || fail "the menu entry is not installed as $appstream_id.desktop"

# The manual pages, in English and in Portuguese, name every option --help
# lists and the same exit statuses.
for page in /usr/share/man/man1/bandeli.1.gz /usr/share/man/pt_BR/man1/bandeli.1.gz; do
  [ -f "$page" ] || fail "no manual page $page"
  text=$(zcat "$page")
  for option in $(/usr/bin/bandeli --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    grep -qF -- "${option//-/\\-}" <<<"$text" || fail "$page does not name $option"
  done
done
statuses() { zcat "$1" | sed -n '/^\.SH "\(EXIT STATUS\|STATUS DE SAÍDA\)"/,/^\.SH/p' | grep -E '^\.B [0-9]+$' | tr '\n' ' '; }
english=$(statuses /usr/share/man/man1/bandeli.1.gz)
[[ $english == ".B 0 .B 1 .B 2 .B 3 .B 4 "* ]] || fail "the English manual page lists the exit statuses: $english"
[ "$english" = "$(statuses /usr/share/man/pt_BR/man1/bandeli.1.gz)" ] || fail "the two manual pages list different exit statuses"

version=$(/usr/bin/bandeli --version)
echo "ci-package: $version"
[[ $version == "bandeli $(dpkg-query -W -f='${Version}' bandeli)" ]] || fail "the version does not match the package's"

# The demo in a fresh folder with a home of its own, so that the run's
# data and log stay out of this machine's user folders.
work=$(mktemp -d)
status=0
(cd "$work" && HOME="$work" QT_QPA_PLATFORM=offscreen timeout 20 /usr/bin/bandeli --demo "$work/Banco") \
  >"$work/demo.log" 2>&1 || status=$?
# timeout's own status: the demo was still running after 20 seconds.
if [ "$status" -ne 124 ]; then
  cat "$work/demo.log" >&2
  fail "the demo ended early with status $status"
fi
pdfs=$(find "$work/Banco/Impressos" -name '*.pdf' 2>/dev/null | wc -l)
if [ "$pdfs" -lt 1 ]; then
  cat "$work/demo.log" >&2
  fail "the demo printed no PDF in 20 seconds"
fi
echo "ci-package: the installed demo printed $pdfs PDF file(s)"
[ -s "$work/.local/state/bandeli/bandeli.log" ] || fail "no log in the user's state folder"
# Started without a terminal: the log is the user's alone.
[ "$(stat -c %a "$work/.local/state/bandeli")" = 700 ] || fail "the log folder is not 0700"
[ "$(stat -c %a "$work/.local/state/bandeli/bandeli.log")" = 600 ] || fail "the log is not 0600"
echo "ci-package: the log is 0600 in a 0700 folder"

# The user entries the installed program writes are valid desktop entries.
for state in on off; do
  HOME="$work" XDG_CONFIG_HOME= /usr/bin/bandeli --autostart "$state" >/dev/null
  desktop-file-validate "$work/.config/autostart/bandeli.desktop"
  # After a purge the session skips an entry left on instead of starting a missing program.
  grep -qx 'TryExec=/usr/bin/bandeli' "$work/.config/autostart/bandeli.desktop" \
    || fail "--autostart $state wrote no TryExec"
done
grep -qx 'Hidden=true' "$work/.config/autostart/bandeli.desktop" || fail "--autostart off did not hide the entry"
# An entry left on when the package is purged.
HOME="$work" XDG_CONFIG_HOME= /usr/bin/bandeli --autostart on >/dev/null
left_on=$(mktemp)
cp "$work/.config/autostart/bandeli.desktop" "$left_on"
rm -rf "$work"

apt-get purge -y -qq bandeli >/dev/null
dpkg-query -W -f='${Status}' bandeli 2>/dev/null | grep -q "install ok installed" && fail "bandeli is still installed"
# The session tests TryExec before it starts an entry: the one left on now
# names a missing file, so nothing is started at login.
try_exec=$(sed -n 's/^TryExec=//p' "$left_on")
rm -f "$left_on"
[ -n "$try_exec" ] && [ ! -e "$try_exec" ] || fail "the entry left on after the purge would still start \"$try_exec\""

# Every file of the package must be gone; a folder may stay only when it
# is shared: another package owns it, or it still holds others' files.
left=0
while IFS= read -r path; do
  [ "$path" = "/." ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    if dpkg-query -S "$path" >/dev/null 2>&1 || [ -n "$(ls -A "$path")" ]; then
      continue
    fi
    echo "ci-package: folder left behind: $path" >&2
    left=1
  elif [ -e "$path" ] || [ -L "$path" ]; then
    echo "ci-package: file left behind: $path" >&2
    left=1
  fi
done <"$installed"
rm -f "$installed"
for path in /var/lib/bandeli /usr/bin/Banco; do
  [ ! -e "$path" ] || { echo "ci-package: left behind: $path" >&2; left=1; }
done
((left == 0)) || fail "the purge left files behind"
echo "ci-package: installed, ran and purged cleanly"
