#!/usr/bin/env bash
# Builds the Debian package from the existing ./build folder, checks its
# desktop entries, its AppStream data and the package itself (hardening
# included), installs it, runs the installed
# program (its version, and a 20-second demo in a fresh folder that must
# print at least one PDF), then purges it and checks that nothing of it is
# left outside the user's folders. Run as root on a machine set up by
# tools/setup.sh.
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

desktop-file-validate packaging/bandeli.desktop packaging/bandeli-autostart.desktop
appstreamcli validate --no-net --pedantic packaging/com.example.bandeli.metainfo.xml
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

# The user entries the installed program writes are valid desktop entries.
for state in on off; do
  HOME="$work" XDG_CONFIG_HOME= /usr/bin/bandeli --autostart "$state" >/dev/null
  desktop-file-validate "$work/.config/autostart/bandeli.desktop"
done
grep -qx 'Hidden=true' "$work/.config/autostart/bandeli.desktop" || fail "--autostart off did not hide the entry"
rm -rf "$work"

apt-get purge -y -qq bandeli >/dev/null
dpkg-query -W -f='${Status}' bandeli 2>/dev/null | grep -q "install ok installed" && fail "bandeli is still installed"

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
