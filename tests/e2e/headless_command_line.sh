#!/usr/bin/env bash
# The program's own contract on the command line: exit statuses, --count,
# --echo, SIGTERM in both modes, and what reaches a pseudo-terminal, byte for
# byte.
# Usage: headless_command_line.sh KORVANE
set -u
korvane=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Bad options: status 2, a message naming the option, nothing sent.
for args in "--speed 400" "--bogus" "--port 0" "--count" "--interval 5001"; do
  # shellcheck disable=SC2086
  "$korvane" --headless $args >"$work/out" 2>"$work/err"; status=$?
  [ "$status" -eq 2 ] || fail "'$args' ended with $status, expected 2"
  opt=${args%% *}
  grep -q -- "$opt" "$work/err" || fail "'$args': the message does not name $opt: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "'$args' printed on standard output"
done

# Network outputs that cannot be opened are bad options too: an address that
# does not parse, a name that does not resolve, a port in use. Nothing is sent.
python3 -c 'import socket,sys,time; s=socket.socket(); s.bind(("127.0.0.1",0)); s.listen(); print(s.getsockname()[1], flush=True); time.sleep(30)' >"$work/busy" &
holder=$!
for _ in $(seq 100); do [ -s "$work/busy" ] && break; sleep 0.05; done
busy=$(cat "$work/busy")
for args in "--tcp 127.0.0.1:nope" "--udp no-such-host.invalid:10110" "--tcp 127.0.0.1:$busy" "--udp 10110"; do
  # shellcheck disable=SC2086
  "$korvane" --headless $args --count 1 --echo >"$work/out" 2>"$work/err"; status=$?
  [ "$status" -eq 2 ] || fail "'$args' ended with $status, expected 2"
  opt=${args%% *}
  grep -q -- "$opt" "$work/err" || fail "'$args': the message does not name $opt: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "'$args': something was sent: $(cat "$work/out")"
done
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null

# A port that cannot be opened: status 1 and exactly one line on standard
# error, naming the device and giving the system's reason.
for device in /dev/nonexistent "$work/no-such-device"; do
  "$korvane" --headless --device "$device" --count 1 --echo >"$work/out" 2>"$work/err"; status=$?
  [ "$status" -eq 1 ] || fail "--device $device ended with $status, expected 1"
  expected="korvane: $device: No such file or directory"
  [ "$(cat "$work/err")" = "$expected" ] || fail "--device $device: expected exactly '$expected', got: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "--device $device: something was sent: $(cat "$work/out")"
done

# A recording that cannot be opened: status 1 and one line naming it.
"$korvane" --headless --virtual --file "$work/no-such.nmea" --count 1 >"$work/out" 2>"$work/err"; status=$?
[ "$status" -eq 1 ] || fail "missing file ended with $status, expected 1"
expected="korvane: $work/no-such.nmea: No such file or directory"
[ "$(cat "$work/err")" = "$expected" ] || fail "missing file: expected exactly '$expected', got: $(cat "$work/err")"

# Every message on standard error is for a person at a terminal: each line
# starts with "korvane:", in English.
for args in "--bogus" "--port 16" "--tcp 127.0.0.1:nope" "--device /dev/nonexistent"; do
  # shellcheck disable=SC2086
  "$korvane" --headless $args --count 1 >/dev/null 2>"$work/err"
  [ -s "$work/err" ] || fail "'$args': nothing said"
  grep -v -q '^korvane: ' "$work/err" && fail "'$args': a line without 'korvane: ': $(cat "$work/err")"
  grep -q -e 'Haben sie' -e 'richtig?' "$work/err" && fail "'$args': German on the console: $(cat "$work/err")"
done

# --count 3 --echo on a virtual port that a consumer reads: three cycles,
# fifteen sentences in the cycle's order with valid checksums, status 0.
timeout 30 "$korvane" --headless --virtual="$work/gps0" --interval 100 --count 3 --echo >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 200); do [ -L "$work/gps0" ] && break; sleep 0.05; done
cat "$work/gps0" >/dev/null 2>&1 &
reader=$!
wait "$pid"; status=$?
kill "$reader" 2>/dev/null
[ "$status" -eq 0 ] || fail "--count 3 ended with $status: $(cat "$work/err")"
grep -q '^Virtual serial port: /dev/pts/' "$work/out" || fail "no virtual port path printed"
grep '^\$' "$work/out" >"$work/sentences"
python3 "$here/check_echoed_cycles.py" "$work/sentences" 3 || failures=$((failures + 1))

# Waits up to 20 s for a command to succeed.
eventually() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}

# SIGTERM ends a running transmission with status 0. It is sent once the
# first cycle has gone out, so the program is surely past its start.
"$korvane" --headless --virtual --interval 50 --echo >"$work/out" 2>"$work/err" &
pid=$!
eventually grep -q '^\$GPVTG' "$work/out" || fail "headless: nothing sent before SIGTERM: $(cat "$work/err")"
kill -TERM "$pid"; wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "SIGTERM ended with $status, expected 0: $(cat "$work/err")"

# The window, started with --send, ended by SIGTERM once its first sentence
# is read at the port: it quits as "Beenden" does, with status 0 and the
# settings file written in the working directory.
mkdir -p "$work/window"
(cd "$work/window" && QT_QPA_PLATFORM=offscreen exec "$korvane" --virtual="$work/window/gps0" --send --port 4 \
  --interval 50 >"$work/window.out" 2>"$work/window.err") &
pid=$!
eventually test -L "$work/window/gps0" || fail "window: no virtual port"
first=$(timeout 20 head -n 1 "$work/window/gps0" 2>/dev/null)
case "$first" in
  '$GPVTG,'*) ;;
  *) fail "window: --send put no sentence on the port, read '$first'" ;;
esac
kill -TERM "$pid"; wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "window: SIGTERM ended with $status: $(cat "$work/window.err")"
printf 'Port=4\r\n' | cmp -s -n 8 - "$work/window/Korvane.ini" \
  || fail "window: Korvane.ini not written as expected: $(cat -A "$work/window/Korvane.ini" 2>&1)"
grep -c $'\r$' "$work/window/Korvane.ini" | grep -qx 5 || fail "window: Korvane.ini should hold five CR LF lines"

# Playback through a pseudo-terminal: every line, in order, with CR LF,
# nothing lost at the end of the file.
python3 "$here/check_playback_bytes.py" "$korvane" "$work" || failures=$((failures + 1))

[ "$failures" -eq 0 ] && echo "headless command line: all checks passed"
exit $((failures > 0))
