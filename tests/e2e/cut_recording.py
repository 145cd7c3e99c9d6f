#!/usr/bin/env python3
"""A recording cut ahead of the player sends no cut line.

A log of 100,000 lines of 70 bytes plays to a virtual port at one line a
millisecond; one second in, `truncate -s 250035` cuts it 65 bytes into line
3,572, well ahead of the player. From the first whole line the port gives on,
it must give the log's lines whole and in order up to line 3,571, and nothing
after them; the run ends with status 0.

Usage: cut_recording.py KORVANE
"""
import os
import re
import subprocess
import sys
import tempfile
import termios
import time
import tty

LINE_LENGTH = 70  # 68 bytes and CR LF
LINES = 100_000
CUT_AT = 250_035


def line_text(i):
    text = f"$GPTXT,01,01,02,{i:06d},"
    return text + "x" * (LINE_LENGTH - 2 - len(text))


def main():
    korvane = os.path.realpath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "track.nmea")
        with open(log, "w", newline="") as f:
            f.writelines(line_text(i) + "\r\n" for i in range(LINES))
        link = os.path.join(folder, "gps")
        process = subprocess.Popen(
            [korvane, "--headless", f"--virtual={link}", "--interval", "1", "--file", log],
            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while not os.path.lexists(link) and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.005)
        if not os.path.lexists(link):
            process.kill()
            print(f"FAIL no link: {process.communicate()[1]!r}")
            return 1
        port = os.open(link, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(port, termios.TCSANOW)
        received = bytearray()

        def drain():
            while True:
                try:
                    chunk = os.read(port, 65536)
                except BlockingIOError:
                    return
                except OSError:  # the other side has gone
                    return
                if not chunk:
                    return
                received.extend(chunk)

        started = time.monotonic()
        cut = False
        deadline = started + 60
        while process.poll() is None and time.monotonic() < deadline:
            drain()
            if not cut and time.monotonic() - started >= 1:
                os.truncate(log, CUT_AT)
                cut = True
                sent_before_cut = len(received)
            time.sleep(0.005)
        drain()
        os.close(port)
        if process.poll() is None:
            process.kill()
            print("FAIL still playing 60 s after the start")
            return 1
        err = process.communicate()[1]

    problems = []
    if sent_before_cut >= CUT_AT:
        problems.append(f"the player was not behind the cut ({sent_before_cut} bytes sent by then)")
    if process.returncode != 0:
        problems.append(f"status {process.returncode}: {err!r}")
    # What went out before the port was opened and made raw is not the
    # player's to answer for: the check starts at the first whole line read.
    whole = CUT_AT // LINE_LENGTH
    first = re.search(rb"\$GPTXT,01,01,02,([0-9]{6}),x+\r\n", received)
    start = int(first.group(1)) if first else whole
    expected = "".join(line_text(i) + "\r\n" for i in range(start, whole)).encode()
    got = bytes(received[first.start():]) if first else bytes(received)
    if start >= whole or got != expected:
        at = next((i for i in range(min(len(got), len(expected))) if got[i] != expected[i]),
                  min(len(got), len(expected)))
        problems.append(f"from line {start} on, {len(got)} bytes where {len(expected)} were expected"
                        f" (the {whole} whole lines before the cut); they part at byte {at}:"
                        f" {got[max(0, at - 30):at + 30]!r}")
    if problems:
        print("FAIL " + "; ".join(problems))
        return 1
    print(f"lines {start} to {whole - 1}, the last whole one before the cut, and nothing more")
    return 0


if __name__ == "__main__":
    sys.exit(main())
