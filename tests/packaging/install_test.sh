#!/usr/bin/env bash
# "cmake --install" into a staging folder: exactly the expected files, the
# desktop entry and metainfo accepted by their validators, the manual page
# rendered without warnings, and the installed program running.
# Usage: install_test.sh BUILD_DIR EXPECTED_FILES
set -u
build=$1
expected=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$stage.log" 2>&1 || { cat "$stage.log"; rm -f "$stage.log"; echo "FAIL cmake --install"; exit 1; }
rm -f "$stage.log"
(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$stage/../installed.$$"
if ! diff -u <(LC_ALL=C sort "$expected") "$stage/../installed.$$"; then
    fail "the installed files differ from $expected (- expected, + installed)"
fi
rm -f "$stage/../installed.$$"

desktop-file-validate "$stage/usr/share/applications/org.korvane.Korvane.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.korvane.Korvane.metainfo.xml" >"$stage/as.log" 2>&1 ||
    { cat "$stage/as.log"; fail "appstreamcli validate"; }
rm -f "$stage/as.log"
warnings=$(MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man1/korvane.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings: $warnings"
MANWIDTH=80 man -l "$stage/usr/share/man/man1/korvane.1" 2>/dev/null | grep -q -- '--list-ports' || fail "the rendered page lacks --list-ports"

version=$("$stage/usr/bin/korvane" --version)
[[ $version == "korvane "[0-9]* ]] || fail "installed korvane --version says: $version"
lines=$("$stage/usr/bin/korvane" --headless --virtual --count 2 --interval 1 --echo 2>/dev/null | grep -c '^[$]GP')
[ "$lines" -eq 10 ] || fail "the installed program's headless run echoed $lines sentences, expected 10"

# --list-ports reads Korvane.ini in the working directory: port 3 mapped
# to a device that opens, the others on their ttyS.
mkdir "$stage/cwd" && printf 'Port=1\r\nCOM3=/dev/null\r\n' >"$stage/cwd/Korvane.ini"
listing=$(cd "$stage/cwd" && "$stage/usr/bin/korvane" --list-ports) || fail "--list-ports ended with $?"
grep -qx '   3  /dev/null         can be opened (COM3= in Korvane.ini)' <<<"$listing" || fail "--list-ports does not map port 3: $listing"
[ "$(grep -cE '^ +[0-9]+  /dev/' <<<"$listing")" -eq 15 ] || fail "--list-ports does not list 15 ports: $listing"

[ "$failures" -eq 0 ] && echo "install: $(wc -l <"$expected") files, all checks passed"
exit $((failures > 0))
