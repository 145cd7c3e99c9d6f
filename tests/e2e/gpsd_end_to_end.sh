#!/usr/bin/env bash
# Korvane sends to a virtual serial port, gpsd reads it, and gpspipe -w must
# show the position, speed, course, UTC time, fix mode and satellites that
# were set; gpsd (at debug level 4) must warn about no GSV or GSA, and about
# nothing at all at whole minutes and over the poles.
# Usage: gpsd_end_to_end.sh KORVANE GPSD GPSPIPE FIXTURES_DIR
set -u
korvane=$1 gpsd=$2 gpspipe=$3 fixtures=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
korvane_pid="" gpsd_pid=""
failures=0

cleanup() {
  [ -n "$gpsd_pid" ] && kill "$gpsd_pid" 2>/dev/null
  [ -n "$korvane_pid" ] && kill "$korvane_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# gpsd's port and the one Korvane feeds it on (TCP, UDP): below the kernel's
# range of ephemeral ports, so no client socket of a test beside this one
# takes them, and free when chosen.
port=$(python3 "$here/free_ports.py")
feed=$(python3 "$here/free_ports.py")
while [ "$feed" = "$port" ]; do feed=$(python3 "$here/free_ports.py"); done

# Whether something listens on the port yet.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

# Starts Korvane headless with the given options, feeding gpsd through $via:
# a virtual port linked at $work/gps0 (the default), its TCP server, or UDP
# datagrams; then gpsd on that source, collects the reports and checks them.
via=virtual
scenario() {  # name reports korvane-options...
  local name=$1 check=$1 reports=$2 source; shift 2
  [ "$via" != virtual ] && name="$name-over-$via"
  rm -f "$work/gps0" "$work/reports.json"
  case $via in
    virtual) "$korvane" --headless --virtual="$work/gps0" "$@" >"$work/korvane.out" 2>"$work/korvane.err" &
      source=$work/gps0 ;;
    tcp) "$korvane" --headless --tcp "127.0.0.1:$feed" "$@" >"$work/korvane.out" 2>"$work/korvane.err" &
      source=tcp://127.0.0.1:$feed ;;
    udp) "$korvane" --headless --udp "127.0.0.1:$feed" "$@" >"$work/korvane.out" 2>"$work/korvane.err" &
      source=udp://127.0.0.1:$feed ;;
  esac
  korvane_pid=$!
  for _ in $(seq 200); do
    case $via in
      virtual) [ -L "$work/gps0" ] && break ;;
      tcp) (exec 3<>"/dev/tcp/127.0.0.1/$feed") 2>/dev/null && break ;;
      udp) break ;;
    esac
    sleep 0.1
  done
  if [ "$via" = virtual ] && [ ! -L "$work/gps0" ]; then
    echo "FAIL $name: Korvane made no virtual port: $(cat "$work/korvane.err")"
    failures=$((failures + 1)); kill "$korvane_pid" 2>/dev/null; korvane_pid=""; return
  fi
  "$gpsd" -N -n -b -D 4 -S "$port" -F "$work/gpsd.sock" "$source" 2>"$work/gpsd.err" &
  gpsd_pid=$!
  for _ in $(seq 100); do listening && break; sleep 0.1; done
  timeout 30 "$gpspipe" -w -n "$reports" "localhost:$port" >"$work/reports.json" 2>/dev/null
  kill "$gpsd_pid" 2>/dev/null; wait "$gpsd_pid" 2>/dev/null; gpsd_pid=""
  kill -TERM "$korvane_pid"
  wait "$korvane_pid"; local status=$?
  korvane_pid=""
  if [ "$status" -ne 0 ]; then
    echo "FAIL $name: Korvane ended with status $status after SIGTERM"; failures=$((failures + 1))
  fi
  if python3 "$here/check_gpsd_reports.py" "$check" "$work/reports.json" "$work/gpsd.err"; then
    echo "ok   $name"
  else
    failures=$((failures + 1)); echo "--- $name reports:"; head -c 3000 "$work/reports.json"; echo
  fi
}

# A receiver with a 3D fix heading east at 36 km/h near Hamburg.
scenario fix 30 --interval 200 --lat N5352.082 --lon E01043.120 --course 90 --speed 36 --satellites 6 --altitude 120
# Twelve satellites (D-GPS, three GSV messages) heading south-west in the
# southern hemisphere.
scenario many 30 --interval 500 --lat S3352.500 --lon W07012.250 --course 225 --speed 100 --satellites 12
# Whole minutes: the fields carry their point and four decimals, so gpsd
# keeps the latitude and longitude in every report.
scenario wholeminute 30 --interval 200 --lat N5400.000 --lon E01000 --course 90 --speed 36 --satellites 6
# Over the north pole and over the south pole at 250 km/h, starting 93 m
# before it: the latitude turns back, the longitude moves by 180 and the
# course turns round.
scenario northpole 30 --interval 200 --lat N8959.950 --lon E01043.120 --course 360 --speed 250 --satellites 6
scenario southpole 30 --interval 200 --lat S8959.950 --lon W07012.250 --course 180 --speed 250 --satellites 6
# Two satellites: no fix, on every single report.
scenario nofix 20 --interval 200 --satellites 2
# NMEA 4.11 from a receiver of four satellite systems: GN position
# sentences, a GNGSA per system, GSV per system with its signal ID.
scenario gnss 40 --interval 200 --dialect nmea-4.11 --lat N5352.082 --lon E01043.120 --course 90 --speed 36 --satellites 9 --altitude 120
# A recorded log from the western hemisphere, played back.
if [ -f "$fixtures/quectel-l76k-nmea.log" ]; then
  scenario playback 20 --interval 20 --file "$fixtures/quectel-l76k-nmea.log"
else
  echo "skipped playback: no recorded logs at $fixtures"
fi

# The same fix through the network outputs alone: gpsd as a TCP client, and
# gpsd receiving datagrams.
via=tcp scenario fix 30 --interval 200 --lat N5352.082 --lon E01043.120 --course 90 --speed 36 --satellites 6 --altitude 120
via=udp scenario fix 30 --interval 200 --lat N5352.082 --lon E01043.120 --course 90 --speed 36 --satellites 6 --altitude 120

[ "$failures" -eq 0 ] && echo "gpsd end to end: all scenarios passed"
exit $((failures > 0))
