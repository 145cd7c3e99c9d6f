#!/bin/bash
# Takes the screenshots in this folder of the running window under a window
# manager: a long file path chosen and playing (window-long-path.png), its
# tooltip (window-path-tooltip.png), and the port error over the window
# (port-error.png). Needs openbox, xdotool, x11-utils and imagemagick:
#   xvfb-run -a -s "-screen 0 1024x768x24" docs/screenshots.sh "/a/long/path/to/a recording.nmea"
# Korvane runs in the recording's folder, so that the file dialog opens there.
set -u
docs=$(cd "$(dirname "$0")" && pwd)
korvane="$docs/../build/app/korvane"
cd "$(dirname "$1")" || exit 1
rm -f Korvane.ini
openbox & wm=$!
sleep 1
"$korvane" --virtual --interval 100 & app=$!
sleep 2
window=$(xdotool search --onlyvisible --name "Korvane" | head -1)
X=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
Y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.7; }
shot() { import -window root -crop "$1" "$2.full.png" && convert "$2.full.png" -colors 128 "PNG8:$2" && rm "$2.full.png"; }

click 48 24 # Datei laden
sleep 1
xdotool type --delay 20 "$(basename "$1")"
xdotool key Return
sleep 1
click 48 188 # Senden: the file plays
sleep 2.5
xdotool mousemove 1000 740
sleep 1
shot 560x360+$((X - 26))+$((Y - 40)) "$docs/window-long-path.png"
xdotool mousemove $((X + 200)) $((Y + 15)) # over the file label
sleep 2
shot 1024x110+0+$((Y - 40)) "$docs/window-path-tooltip.png"
click 48 188 # Stop
sleep 1.5
xdotool mousemove $((X + 69)) $((Y + 156)) click --repeat 3 1 # the port field
xdotool key ctrl+a
xdotool type "0"
sleep 0.5
click 48 188 # Senden: the port error
sleep 1.5
click 300 250 # a click on the window leaves the box in front
sleep 1
shot 560x360+$((X - 26))+$((Y - 40)) "$docs/port-error.png"
kill "$app"
wait "$app" 2>/dev/null
kill "$wm"
rm -f Korvane.ini
