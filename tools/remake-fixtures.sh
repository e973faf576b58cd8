#!/usr/bin/env bash
# Remakes, by hand, the committed workbooks of the spreadsheet tests that
# another program saved (tests/platform/sheet/data/README.md): the two
# exports of our own program and numbers.csv, each saved by LibreOffice
# (headless) as .xls, .xlsx and .ods. No test runs LibreOffice, so test.sh
# does not install it; this script does, without its recommended packages.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
install_missing --no-install-recommends libreoffice-calc-nogui

data="$PWD/tests/platform/sheet/data"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# convert <source file> <name of the result without extension> [filter options]
convert() {
  local source="$1" name="$2"
  shift 2
  local ext filter
  for ext in xls xlsx ods; do
    case "$ext" in
      xls) filter='xls:MS Excel 97' ;;
      xlsx) filter='xlsx:Calc MS Excel 2007 XML' ;;
      ods) filter='ods' ;;
    esac
    rm -rf "$work/out"
    soffice --headless -env:UserInstallation="file://$work/profile" "$@" \
      --convert-to "$filter" --outdir "$work/out" "$source"
    mv "$work/out/$(basename "${source%.*}").$ext" "$data/$name.$ext"
  done
}

convert "$data/list-export.xlsx" list
convert "$data/address-export.xlsx" address
convert "$data/numbers.csv" numbers --infilter='CSV:44,34,76,1,,1033,false,false,true'
echo "Remade the workbooks in $data"
