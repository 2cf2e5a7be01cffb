#!/usr/bin/env bash
# Installs the build into a staging prefix and runs the installed solvo-cli against a fresh
# home: projects and log under the XDG folders, the calculation libraries found in lib/, a
# price-list import that keeps the user's prices in a database of their own, and an upgrade of
# the product data that reaches users with and without imported prices.
set -euo pipefail
build="$1" fixtures="$2"
stage="$(mktemp -d)"
trap 'chmod -R u+w "$stage"; rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" > "$stage/install.log"
prefix="$stage/usr"
shared="$prefix/share/solvo-designer"
test -f "$shared/Data/SysData.fdb"
test -f "$prefix/lib/solvo-designer/Calc/Hoval/libCASER.so"
test -f "$prefix/lib/solvo-designer/Modules/solvo-cli-painting.so" # solvo-cli's commands that paint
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
prices="$HOME/.local/share/solvo-designer/Prices.fdb"
test -f "$prices"
test ! -e "$HOME/.local/share/solvo-designer/SysData.fdb" # no copy of the product data
[ "$(sha256sum "$shared/Data/SysData.fdb")" = "$before" ]
# The user's list is read from now on: its prices are there.
IFS='|' read -r code price < <(sqlite3 "$prices" "select prod_kod, prod_pris from price_list where prod_pris is not null limit 1")
[ -n "$code" ]
[[ "$("$cli" --lang sv --features price prices lookup "$code")" == *"$code"*"$price"* ]]

# A newer package: other product data, and another delivered price for the same code.
other="$stage/other-user"
mkdir -p "$other"
HOME="$other" XDG_CONFIG_HOME="$other/.config" "$cli" project new "Hus D" > /dev/null
HOME="$other" XDG_CONFIG_HOME="$other/.config" "$cli" agg new "Hus D" "LB 01" > /dev/null
chmod u+w "$shared/Data" "$shared/Data/SysData.fdb"
sqlite3 "$shared/Data/SysData.fdb" "update AGG_SERIE set AGG_SERIE_NAME = 'Serie 2027' where AGG_SERIE_ID = 2;
  update price_list set prod_pris = 1 where prod_kod = '$code'"
chmod a-w "$shared/Data" "$shared/Data/SysData.fdb"
[[ "$("$cli" agg list "Hus A")" == *"Serie 2027"* ]] # the importer sees the new product data
[[ "$(HOME="$other" XDG_CONFIG_HOME="$other/.config" "$cli" agg list "Hus D")" == *"Serie 2027"* ]]
[[ "$("$cli" --lang sv --features price prices lookup "$code")" == *"$price"* ]] # and keeps the prices
[[ "$(HOME="$other" XDG_CONFIG_HOME="$other/.config" "$cli" --lang sv --features price prices lookup "$code")" == *$'\t'1 ]]

# A user copy of the whole system database from an older version: its prices are carried over
# once into the user's price list, the rest dropped.
old="$stage/old-user"
mkdir -p "$old/.local/share/solvo-designer"
cp "$shared/Data/SysData.fdb" "$old/.local/share/solvo-designer/SysData.fdb"
chmod u+w "$old/.local/share/solvo-designer/SysData.fdb"
sqlite3 "$old/.local/share/solvo-designer/SysData.fdb" "update AGG_SERIE set AGG_SERIE_NAME = 'Gammal';
  update price_list set prod_pris = 4711 where prod_kod = '$code'"
[[ "$(HOME="$old" XDG_CONFIG_HOME="$old/.config" "$cli" --lang sv --features price prices lookup "$code")" == *4711* ]]
test ! -e "$old/.local/share/solvo-designer/SysData.fdb"
test -f "$old/.local/share/solvo-designer/Prices.fdb"
HOME="$old" XDG_CONFIG_HOME="$old/.config" "$cli" project new "Hus E" > /dev/null
HOME="$old" XDG_CONFIG_HOME="$old/.config" "$cli" agg new "Hus E" "LB 01" > /dev/null
[[ "$(HOME="$old" XDG_CONFIG_HOME="$old/.config" "$cli" agg list "Hus E")" == *"Serie 2027"* ]]
# The templates of new projects and report runs still come from the installed data folder.
"$cli" project new "Hus C" > /dev/null
test -f "$HOME/.local/share/solvo-designer/User/Hus C.fdb"
"$cli" --lang sv agg report "Hus A" "LB 01" --reports technical --format txt --out "$stage/technical.txt" > /dev/null
test -s "$stage/technical.txt"

# A named home keeps the portable layout below it.
"$cli" --home "$stage/other" project new "Hus B" > /dev/null
test -f "$stage/other/Data/User/Hus B.fdb"
echo "installed layout ok"
