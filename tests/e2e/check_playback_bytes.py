"""Plays a small file to a pseudo-terminal and compares the bytes read there."""
import os
import pty
import subprocess
import sys
import time
import tty

korvane, work = sys.argv[1], sys.argv[2]
trip = os.path.join(work, "trip.nmea")
with open(trip, "wb") as f:
    f.write(b"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
            b"second line\nlast line without end")
expected = (b"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
            b"second line\r\nlast line without end\r\n")

master, slave = pty.openpty()
tty.setraw(slave)
os.set_blocking(master, False)
received = b""


def drain():
    global received
    while True:
        try:
            chunk = os.read(master, 4096)
        except (BlockingIOError, OSError):
            return
        if not chunk:
            return
        received += chunk


proc = subprocess.Popen([korvane, "--headless", "--device", os.ttyname(slave), "--interval", "10",
                         "--file", trip], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
deadline = time.time() + 20
while proc.poll() is None and time.time() < deadline:
    drain()
    time.sleep(0.01)
drain()
if proc.poll() is None:
    proc.kill()
_, err = proc.communicate()
if proc.returncode != 0 or received != expected:
    print(f"FAIL playback bytes: status {proc.returncode}, got {received!r}, stderr {err!r}")
    sys.exit(1)
