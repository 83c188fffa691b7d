#!/usr/bin/env bash
# Starts the CUPS spooler when it is not running and adds "Bandeli_PDF", a
# cups-pdf queue whose files land in /var/spool/cups-pdf/bandeli, so that
# real print jobs can be checked without paper.
set -euo pipefail

OUT=/var/spool/cups-pdf/bandeli
mkdir -p "$OUT"
chmod 0777 "$OUT"
if [ -f /etc/cups/cups-pdf.conf ]; then
  sed -i -E "s|^#?Out .*|Out $OUT|; s|^#?AnonDirName .*|AnonDirName $OUT|" /etc/cups/cups-pdf.conf
fi

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  cupsd
  for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.2
  done
fi

if ! lpstat -p Bandeli_PDF >/dev/null 2>&1; then
  ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  lpadmin -p Bandeli_PDF -E -v cups-pdf:/ -P "$ppd"
fi
cupsenable Bandeli_PDF
cupsaccept Bandeli_PDF
