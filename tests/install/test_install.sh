#!/usr/bin/env bash
# Installs the build into a staging prefix and runs the installed solvo-cli against a fresh
# home: projects and log under the XDG folders, the calculation libraries found in lib/, and a
# price-list import that writes a user copy of the read-only system database.
set -euo pipefail
build="$1" fixtures="$2"
stage="$(mktemp -d)"
trap 'chmod -R u+w "$stage"; rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" > "$stage/install.log"
prefix="$stage/usr"
shared="$prefix/share/solvo-designer"
test -f "$shared/Data/SysData.fdb"
test -f "$prefix/lib/solvo-designer/Calc/Hoval/libCASER.so"
test ! -e "$shared/Data/User"
test ! -e "$prefix/bin/Data"
chmod -R a-w "$shared" # as a package installs it: nobody writes there

export HOME="$stage/home" XDG_CONFIG_HOME="$stage/home/.config"
unset XDG_DATA_HOME XDG_STATE_HOME SOLVO_HOME
mkdir -p "$HOME"
cli="$prefix/bin/solvo-cli"
[[ "$("$cli" --version)" == *"Solvo Designer"* ]]
"$cli" project new "Hus A" > /dev/null
test -f "$HOME/.local/share/solvo-designer/User/Hus A.fdb"
"$cli" agg new "Hus A" "LB 01" > /dev/null
"$cli" agg set "Hus A" "LB 01" flow_sa=0.5 flow_ea=0.5 > /dev/null
[[ "$("$cli" --lang sv agg calc "Hus A" "LB 01")" == *"Ekodesign 2018"* ]]

before="$(sha256sum "$shared/Data/SysData.fdb")"
"$cli" --features price prices import "$fixtures/prices/libreoffice-prices.xlsx" > /dev/null
test -f "$HOME/.local/share/solvo-designer/SysData.fdb"
[ "$(sha256sum "$shared/Data/SysData.fdb")" = "$before" ]
# The copy is read from now on: its prices are there.
sqlite3 "$HOME/.local/share/solvo-designer/SysData.fdb" "select count(*) from price_list where prod_pris is not null" | grep -qv '^0$'
# The templates of new projects and report runs still come from the installed data folder.
"$cli" project new "Hus C" > /dev/null
test -f "$HOME/.local/share/solvo-designer/User/Hus C.fdb"
"$cli" --lang sv agg report "Hus A" "LB 01" --reports technical --format txt --out "$stage/technical.txt" > /dev/null
test -s "$stage/technical.txt"

# A named home keeps the portable layout below it.
"$cli" --home "$stage/other" project new "Hus B" > /dev/null
test -f "$stage/other/Data/User/Hus B.fdb"
echo "installed layout ok"
