#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it: lintian finds no error, the
# files lie where a Debian desktop looks for them, the metadata validates, and the program
# installed from it starts without a display.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
deb="$(ls "$out"/solvo-designer_*.deb)"
dpkg-deb -f "$deb" Depends | grep -q "libqt6sql6-sqlite"
dpkg-deb -f "$deb" Depends | grep -q "libqt6core6"
dpkg-deb -f "$deb" Recommends | grep -q "qt6-translations-l10n"
[ "$(dpkg-deb -f "$deb" Homepage)" = "https://solvo.example/" ]
files="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in ./usr/bin/solvo-cli ./usr/share/solvo-designer/Data/SysData.fdb \
         ./usr/lib/solvo-designer/Calc/Hoval/libCASER.so ./usr/lib/solvo-designer/Modules/solvo-cli-painting.so \
         ./usr/share/applications/se.solvo.designer.desktop \
         ./usr/share/metainfo/se.solvo.designer.metainfo.xml ./usr/share/mime/packages/solvo-designer.xml \
         ./usr/share/icons/hicolor/scalable/apps/solvo-designer.svg ./usr/share/man/man1/solvo-cli.1.gz \
         ./usr/share/bash-completion/completions/solvo-cli ./usr/share/doc/solvo-designer/copyright; do
  grep -qxF "$f" <<< "$files" || { echo "missing in the package: $f"; exit 1; }
done
if grep -q "Data/User/" <<< "$files"; then echo "projects in the package"; exit 1; fi
if command -v lintian > /dev/null; then
  lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" | tee "$out/lintian.log"
  # Built with Debian's hardening flags: not even the pedantic information names one missing.
  if lintian --pedantic -I --suppress-tags-from-file /dev/null "$deb" | grep "hardening"; then exit 1; fi
fi
# Installed from the package into a staging root: the program answers without a display and
# both manual pages render with every section.
dpkg-deb -x "$deb" "$out/root"
[[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$out/root/usr/bin/solvo-designer" --version)" == *"Solvo Designer"* ]]
[[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$out/root/usr/bin/solvo-designer" --help)" == *"--home DIR"* ]]
# solvo-cli's commands that paint find their module where the package put it.
home="$out/home"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$out/root/usr/bin/solvo-cli" --home "$home" project sample Prov > /dev/null
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$out/root/usr/bin/solvo-cli" --home "$home" \
  agg drawing Prov "LA 01" --out "$out/drawing.svg" > /dev/null
grep -q "<svg" "$out/drawing.svg"
for page in solvo-cli solvo-designer; do
  text="$(MANWIDTH=100 man -l "$out/root/usr/share/man/man1/$page.1.gz" 2> "$out/man.err")"
  [ ! -s "$out/man.err" ] || { cat "$out/man.err"; exit 1; }
  sections=(NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES "SEE ALSO")
  [ "$page" = solvo-cli ] && sections+=(COMMANDS "AGG SET KEYS" EXAMPLES)
  for section in "${sections[@]}"; do
    grep -q "^$section" <<< "$text" || { echo "$page(1) has no $section"; exit 1; }
  done
done
[[ "$(MANWIDTH=100 man -l "$out/root/usr/share/man/man1/solvo-cli.1.gz" 2> /dev/null)" == *"AGG SET KEYS"*"heater="* ]]
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$out/root/usr/share/metainfo/se.solvo.designer.metainfo.xml" > /dev/null
  desktop-file-validate "$out/root/usr/share/applications/se.solvo.designer.desktop"
  # The AppStream id is the desktop file's id.
  grep -qF '<launchable type="desktop-id">se.solvo.designer.desktop</launchable>' \
    "$out/root/usr/share/metainfo/se.solvo.designer.metainfo.xml"
fi
echo "package ok: $(basename "$deb")"
