#!/usr/bin/env python3
"""Korvane headless against consumers that read like real ones: at a 4800-baud
line's pace, not at all for a while, or not there at all.

Usage: line_consumers.py KORVANE CASE
CASE is one of the names in CASES below. Exits 0 when the case holds, 1 with
the reason otherwise.
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import tty

import line_consumer as lc


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def echo_without_consumer(korvane):
    """With nobody reading the virtual port, every sentence goes out and is
    echoed: three cycles are 15 sentences, every run, at any interval."""
    for interval in ["500", "200", "10"]:
        for run in range(4):
            done = subprocess.run([korvane, "--headless", "--virtual", "--echo", "--count", "3",
                                   "--interval", interval], capture_output=True, text=True, timeout=30)
            echoed = [line for line in done.stdout.splitlines() if line.startswith("$")]
            talkers = [line[:6] for line in echoed]
            if done.returncode != 0 or talkers != ["$GPVTG", "$GPGGA", "$GPRMC", "$GPGSV", "$GPGSA"] * 3:
                fail("interval %s run %d: exit %d, echoed %d sentences: %s"
                     % (interval, run, done.returncode, len(echoed), talkers))
    print("15 sentences echoed in each of 12 runs")


def last_line(korvane):
    """A consumer reading the virtual port gets the last line of a playback,
    whole, although the program ends right after sending it."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "short.log")
        lc.numbered_log(log, 6)
        last = open(log).read().splitlines()[-1]
        for run in range(20):
            proc = subprocess.Popen([korvane, "--headless", "--virtual", "--interval", "150", "--file", log],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            m = re.match(r"Virtual serial port: (\S+)", proc.stdout.readline())
            if not m:
                fail("run %d: no virtual port announced" % run)
            fd = os.open(m.group(1), os.O_RDWR | os.O_NOCTTY)
            tty.setraw(fd)
            got = b""
            while True:
                try:
                    chunk = os.read(fd, 16)  # small sips, as a slow consumer takes them
                except OSError:
                    break  # the terminal went away with the program
                if not chunk:
                    break
                got += chunk
                time.sleep(0.002)
            os.close(fd)
            status = proc.wait(10)
            lines = got.decode("ascii", "replace").split("\r\n")
            if status != 0 or lines[-2:] != [last, ""]:
                fail("run %d (exit %d): the last line did not arrive whole; the consumer's last lines were %r"
                     % (run, status, lines[-3:]))
    print("the last line arrived in 20 of 20 runs")


def throttled_playback(korvane):
    """A 300-line recording played at interval 10 to a consumer reading 480
    bytes a second (behind a null-modem pair) arrives whole and in order."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "numbered.log")
        lc.numbered_log(log, 300)
        pair = lc.SocatPair(folder)
        reader = lc.Reader(pair.far)
        run = lc.Korvane(korvane, "--device", pair.near, "--interval", "10", "--file", log)
        status = run.proc.wait(240)
        # What the pair still holds reaches the reader at its 480 bytes a
        # second after Korvane has ended: wait for the last line, or until
        # nothing new came for 3 s (a line lost on the way never comes).
        seen, quiet_since = len(reader.lines), time.monotonic()
        while len(reader.lines) < 300 and time.monotonic() - quiet_since < 3:
            time.sleep(0.05)
            if len(reader.lines) != seen:
                seen, quiet_since = len(reader.lines), time.monotonic()
        reader.close()
        pair.close()
    numbers = [lc.line_number(line) for _, line in reader.lines]
    if status != 0 or numbers != list(range(300)):
        missing = sorted(set(range(300)) - set(numbers))
        fail("exit %d; %d lines arrived, missing %s; stderr %s"
             % (status, len(numbers), missing[:20], run.stderr[:5]))
    print("300 of 300 lines arrived in order")


def newest_gga_age(run, reader):
    """How old the newest GGA the consumer read was when it arrived, and any
    lines that arrived but were never sent."""
    latencies, strangers, found = lc.match(run.sent, reader.lines)
    ages = [lat for (_, lat), i in zip(latencies, sorted(found)) if run.sent[i][1].startswith("$GPGGA")]
    return (ages[-1] if ages else None), strangers


def stall(run, reader):
    """Reads for 5 s, stops reading for 20 s, reads again for 10 s; whether
    the transmission ran all along."""
    time.sleep(5)
    reader.pause()
    time.sleep(20)
    running = run.running()
    reader.resume()
    time.sleep(10)
    return running and run.running()


def stalled_reader(korvane):
    """A consumer of the virtual port that stops reading for 20 s (as in a
    debugger) is an overloaded line: the transmission goes on, and once it
    reads again it gets fresh sentences."""
    run = lc.Korvane(korvane, "--virtual")
    reader = lc.Reader(run.wait_for_virtual_path())
    ran = stall(run, reader)
    run.stop()
    reader.close()
    age, strangers = newest_gga_age(run, reader)
    if not ran:
        fail("the transmission ended: %s" % run.stderr)
    if strangers:
        fail("lines that were never sent arrived: %r" % strangers[:3])
    if age is None or age >= 1.0:
        fail("after the stall, the newest GGA read was %s s old" % age)
    print("still running after a 20 s stall; newest GGA %.2f s old" % age)


def stalled_null_modem(korvane):
    """The same stall behind a null-modem pair, where the sentences the pair
    holds are out of sight, at a quick interval that would fill every buffer
    on the way within seconds: the transmission goes on all the same, and
    what arrives is whole sentences in order."""
    with tempfile.TemporaryDirectory() as folder:
        pair = lc.SocatPair(folder)
        reader = lc.Reader(pair.far)
        run = lc.Korvane(korvane, "--device", pair.near, "--interval", "50")
        ran = stall(run, reader)
        run.stop()
        reader.close()
        pair.close()
    latencies, strangers, _ = lc.match(run.sent, reader.lines)
    if not ran:
        fail("the transmission ended: %s" % run.stderr)
    if strangers:
        fail("lines that were never sent arrived: %r" % strangers[:3])
    if len(latencies) < 100:
        fail("only %d sentences arrived" % len(latencies))
    print("still running after a 20 s stall; %d whole sentences arrived in order" % len(latencies))


def socat_null_modem(korvane):
    """A few seconds behind a null-modem pair read at 480 bytes a second, as
    a user tests without hardware: whole sentences arrive in the order sent,
    nothing else arrives, and the newest GGA read is fresh. (That the backlog
    never grows however long the line runs is shown in virtual time by the
    transmission's own tests.)"""
    with tempfile.TemporaryDirectory() as folder:
        pair = lc.SocatPair(folder)
        reader = lc.Reader(pair.far)
        run = lc.Korvane(korvane, "--device", pair.near)
        time.sleep(6)
        running = run.running()
        status = run.stop()
        reader.close()
        pair.close()
    latencies, strangers, found = lc.match(run.sent, reader.lines)
    age, _ = newest_gga_age(run, reader)
    if not running:
        fail("the transmission ended: %s" % run.stderr)
    if status != 0:
        fail("exit %d after SIGTERM: %s" % (status, run.stderr))
    if strangers:
        fail("lines that were never sent arrived: %r" % strangers[:3])
    ggas = [i for i in found if run.sent[i][1].startswith("$GPGGA")]
    if len(ggas) < 4:
        fail("only %d GGA of %d sentences arrived: %r" % (len(ggas), len(latencies), reader.lines[:10]))
    if age is None or age >= 1.0:
        fail("the newest GGA read was %s s old" % age)
    print("%d whole sentences in order, %d GGA; newest GGA %.2f s old" % (len(latencies), len(ggas), age))


CASES = {
    "echo-without-consumer": echo_without_consumer,
    "last-line": last_line,
    "throttled-playback": throttled_playback,
    "stalled-reader": stalled_reader,
    "stalled-null-modem": stalled_null_modem,
    "socat-null-modem": socat_null_modem,
}

if __name__ == "__main__":
    CASES[sys.argv[2]](sys.argv[1])
