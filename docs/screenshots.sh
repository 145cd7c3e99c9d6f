#!/bin/bash
# Takes the screenshots in this folder of the running window under a window
# manager, and measures where each dialog's frame sits against the window's:
#   window-long-path.png     a long file path chosen and playing
#   window-path-tooltip.png  its tooltip
#   port-error.png           the port error over the window
#   file-dialog.png          the file dialog, in German
#   window-stop-focused.png  Stop with the focus, after Space pressed Senden
#   frame-centres.txt        each dialog's frame centre against the window's
# Needs openbox, xdotool, x11-utils and imagemagick (tools/install-deps.sh):
#   xvfb-run -a -s "-screen 0 1024x768x24" docs/screenshots.sh "/a/long/path/to/a recording.nmea"
# Korvane runs in the recording's folder, so that the file dialog opens there.
set -u
docs=$(cd "$(dirname "$0")" && pwd)
korvane="$docs/../build/app/korvane"
cd "$(dirname "$1")" || exit 1
rm -f Korvane.ini
# The user's locale must not matter: the window is German in any.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
openbox & wm=$!
sleep 1
centres="$docs/frame-centres.txt"
echo "# Frame centre of each dialog minus that of the main window, in pixels (x y)," >"$centres"
echo "# measured under openbox on a $(xdpyinfo | awk '/dimensions:/ {print $2}') screen by docs/screenshots.sh" >>"$centres"

# The first visible window whose name matches, waiting up to 5 s for it.
window_named() {
    local id
    for _ in $(seq 50); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "no window named $1" >&2
    return 1
}
# The outer frame of a window as "x y width height": its client area and the
# frame extents the window manager put round it.
frame() {
    local cx cy cw ch l r t b
    read -r cx cy cw ch < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    echo $((cx - ${l:-0})) $((cy - ${t:-0})) $((cw + ${l:-0} + ${r:-0})) $((ch + ${t:-0} + ${b:-0}))
}
# Writes "NAME dx dy" for a dialog against the main window (centres of the
# frames; halves rounded down alike on both).
measure() {
    local mx my mw mh dx dy dw dh
    read -r mx my mw mh < <(frame "$2")
    read -r dx dy dw dh < <(frame "$3")
    echo "$1 $(((dx + dw / 2) - (mx + mw / 2))) $(((dy + dh / 2) - (my + mh / 2)))  (window frame ${mw}x${mh}+${mx}+${my}, dialog frame ${dw}x${dh}+${dx}+${dy})" | tee -a "$centres"
}
shot() { import -window root -crop "$1" "$2.full.png" && convert "$2.full.png" -colors 128 "PNG8:$2" && rm "$2.full.png"; }
# A crop taking in the frames of both windows, 20 pixels round.
around() {
    local ax ay aw ah bx by bw bh
    read -r ax ay aw ah < <(frame "$1")
    read -r bx by bw bh < <(frame "$2")
    local x0=$((ax < bx ? ax : bx)) y0=$((ay < by ? ay : by))
    local x1=$((ax + aw > bx + bw ? ax + aw : bx + bw)) y1=$((ay + ah > by + bh ? ay + ah : by + bh))
    x0=$((x0 < 20 ? 0 : x0 - 20))
    y0=$((y0 < 20 ? 0 : y0 - 20))
    echo "$((x1 - x0 + 20))x$((y1 - y0 + 20))+$x0+$y0"
}

# The message at start-up about an output that cannot be opened (no such
# local address), shown while the window is still being placed.
"$korvane" --virtual --tcp 192.0.2.1:10110 & app=$!
box=$(window_named "^Ausgabe richtig")
sleep 1.5
measure "Ausgabe-richtig" "$(window_named Korvane)" "$box"
xdotool windowactivate --sync "$box" key Return
sleep 0.5
kill "$app"
wait "$app" 2>/dev/null
rm -f Korvane.ini

"$korvane" --virtual --interval 100 & app=$!
window=$(window_named Korvane)
sleep 1
X=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
Y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.7; }

click 48 24 # Datei laden
dialog=$(window_named "^NMEA Datei")
sleep 1
measure "Dateidialog" "$window" "$dialog"
xdotool mousemove 1000 740
shot "$(around "$window" "$dialog")" "$docs/file-dialog.png"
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
box=$(window_named "^Com-Port richtig")
sleep 1
measure "Com-Port-richtig" "$window" "$box"
click 300 250 # a click on the window leaves the box in front
sleep 1
shot 560x360+$((X - 26))+$((Y - 40)) "$docs/port-error.png"
xdotool windowactivate --sync "$box" key Return
sleep 1

# By keyboard alone: port 1 again, Tab past its arrows to Senden, Space.
xdotool mousemove $((X + 69)) $((Y + 156)) click --repeat 3 1
xdotool key ctrl+a
xdotool type "1"
xdotool key Tab Tab
sleep 0.3
xdotool key space
sleep 1.5
xdotool mousemove 1000 740
sleep 0.5
shot 560x360+$((X - 26))+$((Y - 40)) "$docs/window-stop-focused.png"
xdotool key space # Stop, not Beenden
sleep 2
if xdotool search --onlyvisible --name Korvane >/dev/null; then
    echo "# after Senden and Stop by Space the window is still open" >>"$centres"
else
    echo "# the second Space closed the window" >>"$centres"
fi
kill "$app"
wait "$app" 2>/dev/null
kill "$wm"
rm -f Korvane.ini
cat "$centres"
