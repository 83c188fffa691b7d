#!/usr/bin/env bash
# The Windows step of continuous integration, as root on Debian 12: the
# Windows Qt (built once, then reused from its folder), Bandeli and its
# installer cross-built, the suites and the demo under Wine, then the
# installer itself under Wine: a silent install, the installed program's
# version, a second install over the first, an uninstall refused while the
# program runs, a silent uninstall, and nothing of it left in Program Files.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo "ci-windows: $* ($(($(date +%s) - started)) s)"; }
started=$(date +%s)

bash tools/windows/build-qt.sh
step "Windows Qt ready"
bash tools/windows/build.sh
step "built for Windows"
bash tools/windows/test.sh
step "suites and demo passed under Wine"

version=$(sed -n 's/^project(Bandeli VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
bash tools/windows/check-installer.sh "build-windows/bandeli-$version-setup.exe" "$version"
step "installer checked under Wine"
