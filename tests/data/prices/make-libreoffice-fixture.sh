#!/bin/sh
# Regenerates libreoffice-prices.xlsx from the checked-in .fods with LibreOffice Calc
# (too slow to run on every test run: about half a minute for a cold start).
set -e
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
soffice --headless -env:UserInstallation=file://$profile --convert-to xlsx --outdir "$here" "$here/libreoffice-prices.fods"
rm -rf "$profile"
