#!/usr/bin/env bash
# The bash completion as a shell uses it: registered for korvane (complete
# -p), completing "--fi<TAB>" to --file, every option --help names, NMEA logs
# and folders after --file, devices after --device, ports after --port.
# Usage: completion_test.sh KORVANE COMPLETION_FILE
set -u
korvane=$1
completion=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$completion"

registered=$(complete -p korvane 2>&1)
[ "$registered" = "complete -F _korvane korvane" ] || fail "complete -p korvane says: $registered"

# What TAB offers after the words given; the last word is the one completed.
# COMP_WORDS split as bash does by default, with '=' a word of its own.
offered() {
    COMP_WORDS=(korvane "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _korvane
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

[ "$(offered --fi)" = "--file" ] || fail "--fi<TAB> offers: $(offered --fi)"
[ "$(offered --headless --port 3 --fi)" = "--file" ] || fail "--fi<TAB> after other options offers: $(offered --headless --port 3 --fi)"

# Every option --help names is offered, and nothing --help does not name.
"$korvane" --help | grep -oE -- '--[a-z][a-z-]*(\[?=)?' | tr -d '[' | sort -u >"$work/help"
offered "" | sed '/^$/d' >"$work/offered"
while read -r option; do
    grep -qx -- "$option" "$work/offered" || fail "--help names $option but the completion does not offer it"
done <"$work/help"
while read -r option; do
    grep -qx -- "$option" "$work/help" || fail "the completion offers $option, which --help does not name"
done <"$work/offered"

# --file: the logs by their usual endings and folders, in both spellings.
mkdir -p "$work/logs/trip"
touch "$work/logs/a.nmea" "$work/logs/b.LOG" "$work/logs/c.txt" "$work/logs/d.png" "$work/logs/e" "$work/logs/long trip.nmea"
expected=$(printf '%s\n' "$work/logs/a.nmea" "$work/logs/b.LOG" "$work/logs/c.txt" "$work/logs/trip" "$work/logs/long trip.nmea" | sort)
[ "$(offered --file "$work/logs/")" = "$expected" ] || fail "--file offers: $(offered --file "$work/logs/")"
[ "$(offered --file = "$work/logs/")" = "$expected" ] || fail "--file= offers: $(offered --file = "$work/logs/")"

# --device: the serial devices under /dev, each starting with what was typed.
devices=$(offered --device /dev/tty)
[ -n "$devices" ] || fail "--device /dev/tty offers nothing"
while read -r d; do
    [[ $d == /dev/tty* && -e $d ]] || fail "--device /dev/tty offers $d"
done <<<"$devices"
[ "$(offered --device /dev/null)" = "" ] || fail "--device offers a device that is no serial port: $(offered --device /dev/null)"

# --port: 1 to 15; a value that takes free text: nothing.
[ "$(offered --port "" | tr '\n' ' ')" = "$(seq 1 15 | sort | tr '\n' ' ')" ] || fail "--port offers: $(offered --port "")"
[ "$(offered --port 1 | tr '\n' ' ')" = "1 10 11 12 13 14 15 " ] || fail "--port 1 offers: $(offered --port 1)"
[ -z "$(offered --lat "")" ] || fail "--lat offers: $(offered --lat "")"
# --virtual takes no separate value: options follow it.
[ "$(offered --virtual --ec)" = "--echo" ] || fail "--virtual --ec offers: $(offered --virtual --ec)"

[ "$failures" -eq 0 ] && echo "completion: all checks passed"
exit $((failures > 0))
