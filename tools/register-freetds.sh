#!/usr/bin/env bash
# Registers the FreeTDS ODBC driver with unixODBC under the name "FreeTDS",
# with the full path of the driver library (Debian's own entry names the
# library without its folder, which the driver manager cannot always find).
set -euo pipefail

lib=$(find /usr/lib -name libtdsodbc.so -path '*odbc*' 2>/dev/null | head -n 1)
if [ -z "$lib" ]; then
  echo "FreeTDS ODBC driver (libtdsodbc.so) not found; install tdsodbc" >&2
  exit 1
fi
setup=$(dirname "$lib")/libtdsS.so
tmp=$(mktemp)
cat >"$tmp" <<INI
[FreeTDS]
Description=FreeTDS ODBC driver for SQL Server
Driver=$lib
Setup=$setup
INI
odbcinst -i -d -r -f "$tmp" >/dev/null 2>&1 || odbcinst -i -d -f "$tmp" >/dev/null
rm -f "$tmp"
