#!/usr/bin/env bash
# The independent IFC reader of the tests: web-ifc from the npm registry, pinned, installed
# into the build tree (never committed). Does nothing when that version is there already.
# usage: install_webifc.sh <folder>
set -eu
folder=$1
version=0.0.81
installed="$folder/node_modules/web-ifc/package.json"
if [[ -f $installed ]] && grep -q "\"version\": \"$version\"" "$installed"; then
  exit 0
fi
mkdir -p "$folder"
npm install --prefix "$folder" --no-save --no-audit --no-fund --loglevel=error "web-ifc@$version" >/dev/null
grep -q "\"version\": \"$version\"" "$installed"
