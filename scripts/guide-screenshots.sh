#!/usr/bin/env bash
# Regenerates the user guide's pictures from the windows themselves: runs the window tests and
# the real program under Xvfb (both write screenshots into the build folder) and copies the
# ones the guide shows into docs/guide/images/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest -R "MainWindow|FanChoice|TechDataPage|Accessories|PrintTab|Settings|exportpreview|designer.xvfb" > /dev/null)
copy() { cp "build/$1" "docs/guide/images/$2"; }
copy screenshots/desktop_sv_1x.png browser.png
copy screenshots/desktop_en_1x.png browser-en.png
copy tests/screenshots/main_sv_tsConfig_1280x720.png configuration.png
copy tests/screenshots/main_sv_tsDrawing_1280x720.png drawing.png
copy tests/screenshots/main_sv_tsTechData_1280x720.png technical-data.png
copy tests/screenshots/main_en_tsTechData_1280x720.png technical-data-en.png
copy screenshots/selectmotor.png fan-choice.png
copy tests/screenshots/accessories_sv_qva_tsVariants.png variants.png
copy tests/screenshots/settings_sv_tsTechData.png defaults.png
copy tests/screenshots/main_sv_tsPrint_1280x720.png print.png
copy screenshots/exportpreview_sv.png view3d.png
echo "pictures copied to docs/guide/images/"
