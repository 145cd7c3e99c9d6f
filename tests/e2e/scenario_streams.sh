#!/usr/bin/env bash
# The example scenarios from the program: the same bytes twice with the same
# seed and start time, only the faulted sentences changed by another seed,
# the bytes of the golden transcripts; and gpsd, fed those bytes, loses and
# regains the fix, reports the sky of each event and takes no position from a
# corrupted sentence.
# Usage: scenario_streams.sh KORVANE EXAMPLES GOLDEN_DIR [GPSD GPSPIPE SOCAT]
set -u
korvane=$1 examples=$2 golden=$3 gpsd=${4:-} gpspipe=${5:-} socat=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
gpsd_pid="" socat_pid=""
failures=0
cleanup() {
  [ -n "$gpsd_pid" ] && kill "$gpsd_pid" 2>/dev/null
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A port nothing listens on now, as the kernel picks them: other tests and
# programs on this machine use ports too.
free_port() { python3 "$here/free_ports.py" "$@"; }

# A network output alone: nothing paces the fast run but the outputs, and
# nobody listens. Datagrams, since a TCP port picked here could be taken by
# another test before Korvane listens on it.
run() {  # scenario seed echo
  "$korvane" --headless --udp "127.0.0.1:$(free_port udp)" --scenario "$1" --seed "$2" \
    --start-time 2026-03-01T12:00:00Z --interval 1000 --fast --echo >"$3" 2>"$work/err"
}

for name in harbour-exit degraded-sky faulty-stream; do
  scenario=$examples/$name.toml
  start=$(date +%s.%N)
  run "$scenario" 7 "$work/a" || fail "$name: status $? ($(cat "$work/err"))"
  elapsed=$(echo "$(date +%s.%N) - $start" | bc)
  # Minutes of scenario in a fraction of them, even on a busy machine.
  (($(echo "$elapsed < 30" | bc))) || fail "$name: the fast run took $elapsed s"
  run "$scenario" 7 "$work/b" || fail "$name: second run, status $?"
  cmp -s "$work/a" "$work/b" || fail "$name: two runs with seed 7 differ"
  run "$scenario" 8 "$work/c" || fail "$name: seed 8, status $?"
  python3 "$here/check_scenario_streams.py" same "$work/a" "$golden/$name.golden" || fail "$name: not the golden transcript"
  python3 "$here/check_scenario_streams.py" seeds "$scenario" "$work/a" "$work/c" || fail "$name: seeds 7 and 8"

  if [ -n "$gpsd" ]; then
    # gpsd connects when gpspipe watches, and socat then hands it the bytes.
    feed=$(free_port) control=$(free_port)
    "$socat" -u "FILE:$golden/$name.golden" "TCP-LISTEN:$feed,bind=127.0.0.1,reuseaddr" &
    socat_pid=$!
    # Looked at, not connected to: socat serves one connection, gpsd's.
    for _ in $(seq 100); do ss -Hltn "sport = :$feed" | grep -q . && break; sleep 0.1; done
    "$gpsd" -N -b -D 4 -S "$control" -F "$work/gpsd.sock" "tcp://127.0.0.1:$feed" 2>"$work/gpsd.err" &
    gpsd_pid=$!
    for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$control") 2>/dev/null && break; sleep 0.1; done
    "$gpspipe" -w "localhost:$control" >"$work/reports.json" 2>/dev/null &
    pipe_pid=$!
    # socat ends once it has handed over the whole stream; gpsd's reports
    # follow until they stop growing. On a busy machine gpsd may still be
    # reading when socat ends, so they must stand still for a while.
    timeout 20 tail --pid="$socat_pid" -f /dev/null
    last=-1 still=0
    for _ in $(seq 150); do
      size=$(stat -c %s "$work/reports.json")
      if [ "$size" -gt 0 ] && [ "$size" -eq "$last" ]; then
        still=$((still + 1)); [ "$still" -ge 6 ] && break
      else
        still=0
      fi
      last=$size; sleep 0.2
    done
    kill "$pipe_pid" "$gpsd_pid" "$socat_pid" 2>/dev/null; wait "$pipe_pid" "$gpsd_pid" "$socat_pid" 2>/dev/null
    gpsd_pid="" socat_pid=""
    python3 "$here/check_scenario_streams.py" gpsd "$name" "$golden/$name.golden" "$work/reports.json" "$work/gpsd.err" \
      || fail "$name: gpsd"
  fi
  [ "$failures" -eq 0 ] && echo "ok   $name"
done
exit $((failures > 0))
