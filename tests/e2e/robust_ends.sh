#!/usr/bin/env bash
# The program ends cleanly whatever it is doing and whatever it is given:
# every quit signal ends it within 1 s with its link removed, also while it
# would otherwise wait (a Korvane.ini that is a FIFO, an echo nobody reads);
# a broken or full standard output and a master-side device end it with
# status 1; closed standard descriptors are not taken by its terminal; and a
# link that a running instance uses is left to it.
# Usage: robust_ends.sh KORVANE
set -u
korvane=$(realpath "$1")
work=$(mktemp -d)
holders=()
cleanup() {
  for p in "${holders[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Whether a process still runs (a zombie has ended).
alive() {
  local state
  state=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) || return 1
  [ "$state" != Z ]
}

# Waits up to 10 s for a command to succeed.
eventually() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

# How many times the bounds below a run may take: 1 for the program as
# shipped. The 1 s is its own promise, and it already holds the wait for a
# reading consumer (the stalled echo and overload cases have one) to take
# what it was sent: the close waits until the consumer's side has looked
# empty for 100 ms. A sanitizer build runs the same shutdown several times
# slower, so tools/test.sh sets KORVANE_TIME_SCALE=3 for it. The plain
# pass keeps the promise itself: a shutdown that runs into the close's
# 1250 ms deadline fails there; one that waits on what never comes (a FIFO,
# a full echo) fails in both passes.
time_scale=${KORVANE_TIME_SCALE:-1}
case $time_scale in ''|*[!0-9]*|0) echo "KORVANE_TIME_SCALE must be a whole number from 1: '$time_scale'"; exit 2 ;; esac

# Sends SIG to PID and sets `status`. The program's own shutdown must be
# done within 1 s (or LIMIT ms), times the scale: its link at LINK removed, or
# without a link the process ended. What a sanitizer build does after that
# (the leak check) is not the program's and gets 20 s more; a program still
# running then is killed.
signal_ends_within_1s() {  # name pid sig [limit-ms] [link]
  local name=$1 pid=$2 sig=$3 limit=$(( ${4:-1000} * time_scale )) link=${5:-} start
  start=$(date +%s%N)
  kill "-$sig" "$pid" 2>/dev/null
  shutting_down() { if [ -n "$link" ]; then [ -L "$link" ] && alive "$pid"; else alive "$pid"; fi; }
  while shutting_down; do
    if [ $(( ($(date +%s%N) - start) / 1000000 )) -gt "$limit" ]; then
      fail "$name: still shutting down $limit ms after SIG$sig"
      break
    fi
    sleep 0.02
  done
  for _ in $(seq 1000); do alive "$pid" || break; sleep 0.02; done
  if alive "$pid"; then
    fail "$name: still running 20 s after SIG$sig"
    kill -KILL "$pid"
  fi
  wait "$pid"; status=$?
}

has_sentence() { grep -q '^\$GPVTG' "$1" 2>/dev/null; }

# --- Cases that would wait for ever, each ended by SIGTERM within 1 s.

# Korvane.ini is a FIFO nobody writes to: the headless start reads it.
case_dir=$work/fifo-headless; mkdir -p "$case_dir"; mkfifo "$case_dir/Korvane.ini"
(cd "$case_dir" && exec "$korvane" --headless --virtual="$case_dir/gps0" --interval 50 --echo >out 2>err) &
pid=$!
eventually has_sentence "$case_dir/out" || fail "FIFO Korvane.ini, headless: nothing sent: $(cat "$case_dir/err")"
signal_ends_within_1s "FIFO Korvane.ini, headless" "$pid" TERM 1000 "$case_dir/gps0"
[ "$status" -eq 0 ] || fail "FIFO Korvane.ini, headless: status $status"

# The same FIFO asked for the port's device at Send (no --device, no
# --virtual): the run goes on to the port and ends by itself.
case_dir=$work/fifo-send; mkdir -p "$case_dir"; mkfifo "$case_dir/Korvane.ini"
(cd "$case_dir" && exec "$korvane" --headless --port 15 --interval 50 --count 1 >out 2>err) &
pid=$!
eventually eval '! alive $pid' || fail "FIFO Korvane.ini at Send: still running after 10 s"
alive "$pid" && kill -KILL "$pid"
wait "$pid"
[ -p "$case_dir/Korvane.ini" ] || fail "FIFO Korvane.ini at Send: the FIFO was replaced"

# The window loads, sends and quits with a FIFO for Korvane.ini: it is
# neither waited on nor rewritten, and the user hears why.
case_dir=$work/fifo-window; mkdir -p "$case_dir"; mkfifo "$case_dir/Korvane.ini"
(cd "$case_dir" && QT_QPA_PLATFORM=offscreen exec "$korvane" --virtual="$case_dir/gps0" --send --interval 50 \
  >out 2>err) &
pid=$!
eventually test -L "$case_dir/gps0" || fail "FIFO Korvane.ini, window: no virtual port: $(cat "$case_dir/err")"
first=$(timeout 10 head -n 1 "$case_dir/gps0" 2>/dev/null)
case "$first" in '$GPVTG,'*) ;; *) fail "FIFO Korvane.ini, window: nothing sent, read '$first'" ;; esac
signal_ends_within_1s "FIFO Korvane.ini, window" "$pid" TERM 1000 "$case_dir/gps0"
[ "$status" -eq 0 ] || fail "FIFO Korvane.ini, window: status $status: $(cat "$case_dir/err")"
[ -p "$case_dir/Korvane.ini" ] || fail "FIFO Korvane.ini, window: the FIFO was replaced"
grep -q 'settings not saved' "$case_dir/err" || fail "FIFO Korvane.ini, window: no word why: $(cat "$case_dir/err")"
[ -e "$case_dir/gps0" ] && fail "FIFO Korvane.ini, window: the link was left behind"

# The echo goes to a reader that never reads: the echo fills up and drops
# whole lines, the line goes on at its pace, and SIGTERM still ends it.
case_dir=$work/echo-stalled; mkdir -p "$case_dir"; mkfifo "$case_dir/echo"
sleep 60 <"$case_dir/echo" &
holders+=($!)
(cd "$case_dir" && exec "$korvane" --headless --virtual="$case_dir/gps0" --interval 1 --echo >echo 2>err) &
pid=$!
eventually test -L "$case_dir/gps0" || fail "stalled echo: no virtual port"
# A consumer on the line, so that sentences go out and are echoed.
cat "$case_dir/gps0" >"$case_dir/line" 2>/dev/null &
holders+=($!)
eventually grep -q 'does not keep up' "$case_dir/err" || fail "stalled echo: the echo never filled (the case tests nothing)"
before=$(wc -c <"$case_dir/line")
sleep 0.5
after=$(wc -c <"$case_dir/line")
[ "$after" -gt "$before" ] || fail "stalled echo: the line stopped while the echo was stalled ($before bytes)"
signal_ends_within_1s "stalled echo" "$pid" TERM 1000 "$case_dir/gps0"
[ -e "$case_dir/gps0" ] && fail "stalled echo: the link was left behind"

# Whatever the loop may wait in, a quit signal ends the program: here a
# played FIFO whose writer stays quiet. Should reading it ever wait, the
# last resort ends the program at its deadline, the link removed.
case_dir=$work/quiet-fifo; mkdir -p "$case_dir"; mkfifo "$case_dir/log"
sleep 60 >"$case_dir/log" &
holders+=($!)
(cd "$case_dir" && exec "$korvane" --headless --virtual="$case_dir/gps0" --file log --interval 50 >out 2>err) &
pid=$!
eventually test -L "$case_dir/gps0" || fail "quiet FIFO playback: no virtual port"
sleep 0.5
signal_ends_within_1s "quiet FIFO playback" "$pid" TERM 2000 "$case_dir/gps0"
[ -L "$case_dir/gps0" ] && fail "quiet FIFO playback: the link was left behind"

# --- Every quit signal ends the run like Quit: status 0, the link removed.
for sig in TERM INT HUP QUIT USR1; do
  case_dir=$work/signal-$sig; mkdir -p "$case_dir"
  (cd "$case_dir" && exec "$korvane" --headless --virtual="$case_dir/gps0" --interval 50 --echo >out 2>err) &
  pid=$!
  eventually has_sentence "$case_dir/out" || fail "SIG$sig: nothing sent: $(cat "$case_dir/err")"
  signal_ends_within_1s "SIG$sig" "$pid" "$sig" 1000 "$case_dir/gps0"
  [ "$status" -eq 0 ] || fail "SIG$sig: status $status, expected 0"
  [ -e "$case_dir/gps0" ] || [ -L "$case_dir/gps0" ] && fail "SIG$sig: the link was left behind"
done

# Signals that follow the first during shutdown do not cut it short.
case_dir=$work/signal-storm; mkdir -p "$case_dir"
(cd "$case_dir" && exec "$korvane" --headless --virtual="$case_dir/gps0" --interval 50 --echo >out 2>err) &
pid=$!
eventually has_sentence "$case_dir/out" || fail "signal storm: nothing sent"
kill -TERM "$pid"; kill -INT "$pid" 2>/dev/null; kill -HUP "$pid" 2>/dev/null; kill -TERM "$pid" 2>/dev/null
signal_ends_within_1s "signal storm" "$pid" TERM 1000 "$case_dir/gps0"
[ "$status" -eq 0 ] || fail "signal storm: status $status, expected 0"
[ -L "$case_dir/gps0" ] && fail "signal storm: the link was left behind"

# --- A standard output that breaks or fills ends the run with status 1.
case_dir=$work/head; mkdir -p "$case_dir"
(cd "$case_dir" && timeout 20 "$korvane" --headless --virtual="$case_dir/gps0" --interval 50 --echo 2>err \
  | head -n 1 >first; echo "${PIPESTATUS[0]}" >status)
[ "$(cat "$case_dir/status")" = 1 ] || fail "--echo | head -1: status $(cat "$case_dir/status"), expected 1"
grep -q '^Virtual serial port: ' "$case_dir/first" || fail "--echo | head -1: read '$(cat "$case_dir/first")'"
[ -L "$case_dir/gps0" ] && fail "--echo | head -1: the link was left behind"

timeout 20 "$korvane" --headless --virtual --interval 50 --count 2 --echo >/dev/full 2>"$work/full.err"; status=$?
[ "$status" -eq 1 ] || fail "--echo into /dev/full: status $status, expected 1"
grep -q 'echo' "$work/full.err" || fail "--echo into /dev/full: no word why: $(cat "$work/full.err")"

# --- A pseudo-terminal's master side is no serial line.
for device in /dev/ptmx /dev/pts/ptmx; do
  timeout 20 "$korvane" --headless --device "$device" --count 1 >"$work/ptmx.out" 2>"$work/ptmx.err"; status=$?
  [ "$status" -eq 1 ] || fail "--device $device: status $status, expected 1"
  grep -q -- "$device" "$work/ptmx.err" || fail "--device $device: the message does not name it: $(cat "$work/ptmx.err")"
done

# --- Started with 0, 1 and 2 closed: they get /dev/null, and nothing meant
# for the user reaches the serial line.
case_dir=$work/closed; mkdir -p "$case_dir"
(cd "$case_dir" && exec "$korvane" --headless --virtual="$case_dir/gps0" --interval 50 <&- >&- 2>&-) &
pid=$!
eventually test -L "$case_dir/gps0" || fail "closed descriptors: no virtual port"
for fd in 0 1 2; do
  target=$(readlink "/proc/$pid/fd/$fd")
  [ "$target" = /dev/null ] || fail "closed descriptors: $fd is '$target', expected /dev/null"
done
timeout 3 cat "$case_dir/gps0" >"$case_dir/got" 2>/dev/null
grep -q '^\$GPVTG' "$case_dir/got" || fail "closed descriptors: no sentence on the line"
grep -a -q -e 'Virtual serial port' -e 'Linked as' "$case_dir/got" && fail "closed descriptors: messages on the line"
signal_ends_within_1s "closed descriptors" "$pid" TERM 1000 "$case_dir/gps0"

# --- A running instance keeps its link; a second one is refused.
case_dir=$work/two; mkdir -p "$case_dir"
(cd "$case_dir" && exec "$korvane" --headless --virtual="$case_dir/gps0" --interval 50 >first.out 2>first.err) &
pid=$!
eventually test -L "$case_dir/gps0" || fail "two instances: the first made no link"
eventually grep -q '^Virtual serial port: ' "$case_dir/first.out"
mine=$(sed -n 's/^Virtual serial port: //p' "$case_dir/first.out")
(cd "$case_dir" && timeout 20 "$korvane" --headless --virtual="$case_dir/gps0" --count 1 >second.out 2>second.err)
status=$?
[ "$status" -eq 1 ] || fail "two instances: the second ended with $status, expected 1"
grep -q "$case_dir/gps0" "$case_dir/second.err" || fail "two instances: no word why: $(cat "$case_dir/second.err")"
[ "$(readlink "$case_dir/gps0")" = "$mine" ] || fail "two instances: the link now names $(readlink "$case_dir/gps0")"
signal_ends_within_1s "two instances" "$pid" TERM 1000 "$case_dir/gps0"
[ -L "$case_dir/gps0" ] && fail "two instances: the first left its link"

# --- A line that falls behind and keeps up with every sentence (1 ms
# between sentences, a reader at the line's pace) is said when it starts
# and then at most once in 5 s, not once per sentence.
case_dir=$work/overload; mkdir -p "$case_dir"
(cd "$case_dir" && exec "$korvane" --headless --virtual="$case_dir/gps0" --interval 1 >out 2>err) &
pid=$!
eventually test -L "$case_dir/gps0" || fail "overload: no virtual port"
cat "$case_dir/gps0" >"$case_dir/line" 2>/dev/null &
holders+=($!)
eventually grep -q 'holding back' "$case_dir/err" || fail "overload: the line never fell behind (the case tests nothing)"
sleep 2
behind=$(grep -c 'slower than they come' "$case_dir/err")
[ "$behind" -eq 1 ] || fail "overload: said $behind times in 2 s, expected once: $(head -5 "$case_dir/err")"
grep -q "^korvane: $(sed -n 's/^Virtual serial port: //p' "$case_dir/out"): " "$case_dir/err" \
  || fail "overload: the line does not name the port: $(head -2 "$case_dir/err")"
grep -v -q '^korvane: ' "$case_dir/err" && fail "overload: a line without 'korvane: ': $(cat "$case_dir/err")"
signal_ends_within_1s "overload" "$pid" TERM 1000 "$case_dir/gps0"
[ "$status" -eq 0 ] || fail "overload: SIGTERM ended with $status"

[ "$failures" -eq 0 ] && echo "robust ends: all checks passed"
exit $((failures > 0))
