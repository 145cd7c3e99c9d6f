#!/usr/bin/env bash
# The network outputs of the program as a user meets them: the cap on their
# number, notices that name an output once, UDP destinations that share one
# socket, and name lookups that neither hold the start nor outlast a quit
# signal when the name server does not answer.
# Usage: network_outputs.sh KORVANE
set -u
korvane=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A UDP listener nobody reads, on a free port; prints the port.
python3 -c 'import socket,time; s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1], flush=True); time.sleep(60)' >"$work/port" &
listener=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")

# More outputs than the cap: a bad option, said once, nothing sent.
args=()
for n in $(seq 33); do args+=(--udp "127.0.0.1:$((10000 + n))"); done
"$korvane" --headless "${args[@]}" --count 1 --echo >"$work/out" 2>"$work/err"; status=$?
[ "$status" -eq 2 ] || fail "33 outputs ended with $status, expected 2"
grep -q '^korvane: --udp: at most 32 network outputs' "$work/err" || fail "33 outputs: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "33 outputs: more than one line: $(cat "$work/err")"
[ -s "$work/out" ] && fail "33 outputs: something was sent"

# At the cap, a thousand-odd descriptors are not needed: 32 destinations run
# under a limit of 64 descriptors.
args=()
for n in $(seq 32); do args+=(--udp "127.0.0.1:$port"); done
(ulimit -n 64; timeout 20 "$korvane" --headless "${args[@]}" --count 1 --interval 100 --echo >"$work/out" 2>"$work/err"); status=$?
[ "$status" -eq 0 ] || fail "32 destinations under ulimit -n 64 ended with $status: $(cat "$work/err")"
[ "$(grep -c '^\$' "$work/out")" -eq 5 ] || fail "32 destinations: not one cycle sent: $(cat "$work/out")"

# Each notice and each error names its output once.
{
  printf '$GPTXT,%s*00\r\n' "$(head -c 70000 /dev/zero | tr '\0' x)"
  printf '$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n'
} >"$work/long.nmea"
timeout 20 "$korvane" --headless --udp "127.0.0.1:$port" --file "$work/long.nmea" --interval 100 >/dev/null 2>"$work/err"
expected="korvane: UDP 127.0.0.1:$port: dropping datagrams (Message too long)"
grep -qxF "$expected" "$work/err" || fail "the dropping notice: expected '$expected', got: $(cat "$work/err")"
"$korvane" --headless --udp 127.0.0.1:99999 --count 1 >/dev/null 2>"$work/err"
[ "$(grep -o '127.0.0.1:99999' "$work/err" | wc -l)" -eq 1 ] || fail "the error names the output more than once: $(cat "$work/err")"

# The window with a thousand-odd UDP= lines under the usual descriptor limit:
# it runs, uses the first 32, and keeps every line in Korvane.ini.
mkdir "$work/window"
{
  echo "Port=1"
  for n in $(seq 1010); do echo "UDP=127.0.0.1:$port"; done
} >"$work/window/Korvane.ini"
(
  cd "$work/window" || exit 1
  ulimit -n 1024
  QT_QPA_PLATFORM=offscreen timeout 30 "$korvane" >"$work/out" 2>"$work/err" &
  pid=$!
  sleep 2
  kill -TERM "$pid"
  wait "$pid"
); status=$?
[ "$status" -eq 0 ] || fail "the window with 1010 UDP= lines ended with $status: $(tail -3 "$work/err")"
[ "$(grep -c '^UDP=' "$work/window/Korvane.ini")" -eq 1010 ] || fail "the UDP= lines beyond the cap were not kept"
kill "$listener" 2>/dev/null; wait "$listener" 2>/dev/null

# A name server that takes every question and answers none, in a private
# mount and network namespace: its resolv.conf names a socket on 127.0.0.1
# that reads and drops, with six seconds for each question: far longer than
# a start under a sanitizer on a busy machine, so that what must not wait
# for the names is told from what does.
if [ "$(id -u)" -ne 0 ] || ! unshare -m -n true 2>/dev/null; then
  echo "skipped: the silent name server needs root and unshare for a private resolv.conf"
else
  printf 'nameserver 127.0.0.1\noptions timeout:6 attempts:1\n' >"$work/resolv.conf"
  cat >"$work/silent.sh" <<SILENT
set -u
ip link set lo up
mount --bind "$work/resolv.conf" /etc/resolv.conf
python3 -c 'import socket,time; s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM); s.bind(("127.0.0.1",53)); print("up", flush=True); time.sleep(60)' >"$work/dns" &
# Gone with this script: it would hold the test's output open for its minute.
dns=\$!
trap 'kill \$dns 2>/dev/null' EXIT
for _ in \$(seq 100); do [ -s "$work/dns" ] && break; sleep 0.05; done
names="--udp a.korvane-test.example:10110 --udp b.korvane-test.example:10110 --tcp c.korvane-test.example:10110"
fail() { echo "FAIL \$*"; exit 1; }

# Three names cost one wait, not three, and then it is a bad option.
start=\$EPOCHREALTIME
"$korvane" --headless \$names --count 1 --echo >"$work/out" 2>"$work/err"; status=\$?
took=\$(awk "BEGIN { printf \"%.2f\", \$EPOCHREALTIME - \$start }")
[ "\$status" -eq 2 ] || fail "unresolvable names ended with \$status: \$(cat "$work/err")"
awk "BEGIN { exit !(\$took < 9) }" || fail "three lookups took \$took s: one after the other"
[ -s "$work/out" ] && fail "something was sent before every output was open"
[ "\$(grep -c 'does not resolve' "$work/err")" -eq 3 ] || fail "not one line each: \$(cat "$work/err")"
# Whatever order the answers came in: the TCP servers, then the destinations.
[ "\$(grep -o -- '--[a-z]* [abc]\.' "$work/err" | tr -d '\n')" = "--tcp c.--udp a.--udp b." ] || fail "not in the order named: \$(cat "$work/err")"

# A mistake beside a name is said at once, without waiting for the name.
start=\$EPOCHREALTIME
"$korvane" --headless \$names --udp 127.0.0.1:99999 --count 1 --echo >"$work/out" 2>"$work/err"; status=\$?
took=\$(awk "BEGIN { printf \"%.2f\", \$EPOCHREALTIME - \$start }")
[ "\$status" -eq 2 ] || fail "a bad port beside names ended with \$status: \$(cat "$work/err")"
awk "BEGIN { exit !(\$took < 3) }" || fail "a bad port beside names was said after \$took s"
grep -q '"99999" is not a port number' "$work/err" || fail "a bad port beside names: \$(cat "$work/err")"

# A quit signal during the lookups ends the run at once, with status 0.
for mode in --headless ""; do
  start=\$EPOCHREALTIME
  QT_QPA_PLATFORM=offscreen "$korvane" \$mode \$names \${mode:+--echo} >"$work/out" 2>"$work/err" &
  pid=\$!
  sleep 1
  kill -TERM "\$pid"
  wait "\$pid"; status=\$?
  took=\$(awk "BEGIN { printf \"%.2f\", \$EPOCHREALTIME - \$start }")
  [ "\$status" -eq 0 ] || fail "'\$mode' SIGTERM during the lookups ended with \$status: \$(cat "$work/err")"
  awk "BEGIN { exit !(\$took < 4) }" || fail "'\$mode' SIGTERM at 1 s ended the run after \$took s"
done
exit 0
SILENT
  (cd "$work" && timeout 60 unshare -m -n bash "$work/silent.sh") || failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "all network output checks passed"
exit $((failures > 0))
