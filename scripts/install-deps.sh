#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Solvo Designer needs.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
  qt6-charts-dev qt6-svg-dev qt6-pdf-dev libgl-dev libegl-dev libopengl-dev
  libboost-locale-dev nlohmann-json3-dev libzip-dev libexpat1-dev libdouble-conversion-dev
  gettext sqlite3 libsqlite3-dev
  # the user guide: Markdown to HTML
  cmark-gfm
  # run
  xdg-utils fonts-dejavu-core libgl1-mesa-dri libegl-mesa0 qt6-translations-l10n
  # test and benchmark
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  bash-completion xvfb xauth xdotool imagemagick librsvg2-bin python3 python3-ezdxf poppler-utils qpdf
  libxlsxwriter-dev libreoffice-calc-nogui libreoffice-writer-nogui
  # the IFC tests read the files back with web-ifc, which their set-up fetches with npm
  nodejs
  # install and package
  dpkg-dev lintian appstream desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node from elsewhere (NodeSource) carries its own npm; Debian's comes as a package of its own.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
