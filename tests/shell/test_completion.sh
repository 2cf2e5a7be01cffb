#!/usr/bin/env bash
# The bash completion of solvo-cli in a bash with bash-completion loaded: quoted names and
# names with blanks, unit names after a quoted project, every command of the usage text, and
# no log line written by a Tab.
# usage: test_completion.sh <solvo-cli> <solvo-cli.bash-completion>
set -u
cli=$1
completion=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln -s "$(readlink -f "$cli")" "$work/bin/solvo-cli"
export PATH="$work/bin:$PATH" XDG_CONFIG_HOME="$work/config" LANGUAGE=sv
home="$work/home"
mkdir -p "$home"

solvo-cli --home "$home" project new "Kv. Eken" >/dev/null || exit 1
solvo-cli --home "$home" project new "Kv. Ask" >/dev/null || exit 1
solvo-cli --home "$home" project new "O'Brien & Co \$1" >/dev/null || exit 1
solvo-cli --home "$home" agg new "Kv. Eken" "LB 01" >/dev/null || exit 1
solvo-cli --home "$home" agg new "Kv. Eken" "LB 02" >/dev/null || exit 1

source /usr/share/bash-completion/bash_completion || exit 1
source "$completion" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Completes the last of the words as readline would ask for it; the offers in COMPREPLY.
complete_words() {
  COMP_WORDS=(solvo-cli --home "$home" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _solvo_cli solvo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}

# The command line after taking offer $1 (readline closes an opened quote), parsed by the
# shell: word $2 of it must be $3.
expect_word() {
  local offer=$1 index=$2 wanted=$3 typed=${COMP_WORDS[COMP_CWORD]} line
  case $typed in
    \"*) line="${COMP_WORDS[*]:3:COMP_CWORD-3} \"$offer\"" ;;
    \'*) line="${COMP_WORDS[*]:3:COMP_CWORD-3} '$offer'" ;;
    *) line="${COMP_WORDS[*]:3:COMP_CWORD-3} $offer" ;;
  esac
  local -a parsed
  eval "parsed=($line)"
  [[ ${parsed[index]} == "$wanted" ]] || fail "'$line' gives word $index '${parsed[index]}', not '$wanted'"
}

log="$home/solvo-cli.log"
touch "$log"
before=$(stat -c %s "$log")

# A name with a blank, typed without quotes: offered escaped.
complete_words agg calc K
[[ ${#COMPREPLY[@]} -eq 2 ]] || fail "agg calc K offers ${COMPREPLY[*]}"
for offer in "${COMPREPLY[@]}"; do
  case $offer in *Eken*) expect_word "$offer" 2 "Kv. Eken" ;; *Ask*) expect_word "$offer" 2 "Kv. Ask" ;; esac
done
# Begun with a double or a single quote: completed inside it.
complete_words agg calc '"Kv. E'
[[ ${#COMPREPLY[@]} -eq 1 ]] && expect_word "${COMPREPLY[0]}" 2 "Kv. Eken" || fail "agg calc \"Kv. E offers ${COMPREPLY[*]}"
complete_words agg calc "'Kv"
[[ ${#COMPREPLY[@]} -eq 2 ]] || fail "agg calc 'Kv offers ${COMPREPLY[*]}"
# Quotes inside a name.
for typed in O '"O' "'O"; do
  complete_words project delete "$typed"
  [[ ${#COMPREPLY[@]} -eq 1 ]] && expect_word "${COMPREPLY[0]}" 2 "O'Brien & Co \$1" || fail "$typed offers ${COMPREPLY[*]}"
done
# Unit names after a quoted or escaped project.
for project in '"Kv. Eken"' "'Kv. Eken'" 'Kv.\ Eken'; do
  complete_words agg states "$project" L
  [[ ${#COMPREPLY[@]} -eq 2 ]] || fail "units of $project: ${COMPREPLY[*]}"
  for offer in "${COMPREPLY[@]}"; do
    case $offer in *1) expect_word "$offer" 3 "LB 01" ;; *2) expect_word "$offer" 3 "LB 02" ;; esac
  done
done
# A project that does not exist: nothing offered, nothing logged.
complete_words agg calc '"Finns inte"' ''
[[ ${#COMPREPLY[@]} -eq 0 ]] || fail "units of a missing project: ${COMPREPLY[*]}"
# Something typed that the shell would expand is never run.
complete_words agg calc "\$(touch $work/ran)"
[[ -e $work/ran ]] && fail "a typed command substitution was run"

# Every command of the usage text is known.
while read -r group verb _; do
  [[ $group == project || $group == agg || $group == prices || $group == catalogue ]] || continue
  complete_words "$group" "${verb:0:2}"
  printf '%s\n' "${COMPREPLY[@]}" | grep -qx -- "$verb" || fail "$group $verb is not completed"
  complete_words "$group" "$verb" ""
done < <(solvo-cli --help)
# The options of a command and the keys of agg set.
complete_words agg energy '"Kv. Eken"' 'LB 01' --c
[[ ${COMPREPLY[*]} == --chart ]] || fail "agg energy --c offers ${COMPREPLY[*]}"
complete_words agg set '"Kv. Eken"' 'LB 01' hea
printf '%s\n' "${COMPREPLY[@]}" | grep -qx 'heater=' || fail "agg set hea offers ${COMPREPLY[*]}"
complete_words agg compare '"Kv. Eken"' 'LB 01' --v
[[ ${COMPREPLY[*]} == --vary ]] || fail "agg compare --v offers ${COMPREPLY[*]}"
complete_words agg compare '"Kv. Eken"' 'LB 01' --vary w
[[ ${COMPREPLY[*]} == wheel= ]] || fail "agg compare --vary w offers ${COMPREPLY[*]}"

after=$(stat -c %s "$log")
[[ $before == "$after" ]] || fail "completion wrote to the log: $(tail -n 3 "$log")"

[[ $failures -eq 0 ]] && echo "completion: all passed"
exit $((failures > 0))
