#!/usr/bin/env bash
# Wraps a gathered program folder into the Windows installer:
#   tools/windows/make-installer.sh <folder> <version> <setup.exe>
# (tools/windows/build.sh gathers the folder and calls this).
set -euo pipefail
cd "$(dirname "$0")/../.."
stage=$(cd "$1" && pwd)
version=$2
setup=$3
mkdir -p "$(dirname "$setup")"
setup="$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")"

# Every installed file by name, so that the uninstaller removes exactly
# those and nothing a user put beside them.
files="$(dirname "$setup")/installer-files.nsh"
{
  echo "!macro BandeliInstallFiles"
  (cd "$stage" && find . -type d ! -name . | sort) | while read -r d; do
    echo "  CreateDirectory \"\$INSTDIR\\${d#./}\""
  done
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    rel=${f#./}
    dir=$(dirname "$rel")
    if [[ $dir == . ]]; then
      echo "  SetOutPath \"\$INSTDIR\""
    else
      echo "  SetOutPath \"\$INSTDIR\\${dir//\//\\}\""
    fi
    echo "  File \"$stage/$rel\""
  done
  echo "  SetOutPath \"\$INSTDIR\""
  echo "!macroend"
  echo "!macro BandeliRemoveFiles"
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    rel=${f#./}
    echo "  Delete \"\$INSTDIR\\${rel//\//\\}\""
  done
  (cd "$stage" && find . -type d ! -name . | sort -r) | while read -r d; do
    echo "  RMDir \"\$INSTDIR\\${d#./}\""
  done
  echo "!macroend"
} >"$files"

makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" -DOUTFILE="$setup" \
  packaging/windows/bandeli.nsi
