#!/usr/bin/env bash
# The manual page has an entry for every option --help names, and --help
# names every option the manual page describes.
# Usage: manual_names_every_option.sh KORVANE MANUAL_SOURCE
set -u
korvane=$1
manual=$2
failures=0
help_options=$("$korvane" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
# An entry in the manual's OPTIONS section starts a line with the option in
# bold: "*--port* _N_" or "*--virtual*[=_LINK_]".
manual_options=$(sed -n '/^# OPTIONS/,/^# /p' "$manual" | grep -oE -- '^\*--[a-z][a-z-]*\*' | tr -d '*' | sort -u)
[ -n "$help_options" ] || { echo "FAIL --help names no option"; exit 1; }
for option in $help_options; do
    grep -qx -- "$option" <<<"$manual_options" || { echo "FAIL --help names $option, the manual page has no entry for it"; failures=$((failures + 1)); }
done
for option in $manual_options; do
    grep -qx -- "$option" <<<"$help_options" || { echo "FAIL the manual page describes $option, --help does not name it"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "manual: $(wc -w <<<"$help_options") options, each in both"
exit $((failures > 0))
