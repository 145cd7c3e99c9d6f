#!/usr/bin/env python3
"""Korvane headless: a harness that attaches its consumer late loses nothing
with --wait-for-consumer, and --baud sets the pace of a line through a
null-modem pair.

Usage: start_and_speed.py KORVANE CASE
CASE is one of the names in CASES below. Exits 0 when the case holds, 1 with
the reason otherwise.
"""
import os
import pty
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import termios
import time

import line_consumer as lc
import free_ports


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def read_log(path):
    with open(path) as f:
        return [line.rstrip("\r\n") for line in f]


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def connect(port, seconds=10):
    """A TCP connection to Korvane's server, tried again while it is refused."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=10)
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def late_reader(korvane):
    """A reader attaching to the virtual port 2 s after the start gets the
    very first line of the log, and every line after it, whole and in order;
    nothing is sent before it is there."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "track.nmea")
        lc.numbered_log(log, 20)
        expected = read_log(log)
        run = lc.Korvane(korvane, "--virtual", "--wait-for-consumer", "--file", log, "--interval", "50")
        path = run.wait_for_virtual_path()
        if not path:
            fail("no virtual port was printed: %s" % run.stderr)
        time.sleep(2)
        sent_before = len(run.sent)
        waiting_said = list(run.stderr)
        reader = lc.Reader(path, rate=None)
        got_all = wait_until(lambda: len(reader.lines) >= len(expected), 10)
        status = run.proc.wait(10)
        reader.close()
    if sent_before:
        fail("%d lines went out before anyone read: %r" % (sent_before, run.sent[:2]))
    if not any("waiting for a consumer" in line for line in waiting_said):
        fail("nothing said while waiting: %r" % waiting_said)
    arrived = [line for _, line in reader.lines]
    if not got_all or arrived != expected:
        fail("the reader got %d of %d lines, first %r" % (len(arrived), len(expected), arrived[:1]))
    if status != 0:
        fail("exit %d: %s" % (status, run.stderr))
    print("nothing sent for 2 s; the late reader got all %d lines from the first" % len(expected))


def late_gpsd(korvane):
    """gpsd started on --virtual=LINK 2 s after Korvane: it probes the
    terminal at other speeds and empties its input at each change for a few
    seconds, and still reads every line of the log from the first."""
    gpsd = shutil.which("gpsd", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    if not gpsd:
        print("skipped: gpsd is not installed (tools/install-deps.sh installs it)")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "track.nmea")
        lc.numbered_log(log, 30)
        expected = read_log(log)
        link = os.path.join(folder, "gps0")
        run = lc.Korvane(korvane, "--virtual=" + link, "--wait-for-consumer", "--file", log, "--interval", "100")
        if not run.wait_for_virtual_path():
            fail("no virtual port was printed: %s" % run.stderr)
        time.sleep(2)
        port = free_ports.port()
        daemon = subprocess.Popen([gpsd, "-N", "-n", "-D", "7", "-S", str(port), "-F", os.path.join(folder, "sock"),
                                   link], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        status = run.proc.wait(30)
        daemon.terminate()
        _, said = daemon.communicate(10)
    read = re.findall(r"<= GPS: (\$GPGGA[^\s\\]*)", said)
    if status != 0:
        fail("exit %d: %s" % (status, run.stderr))
    if read != expected:
        fail("gpsd read %d of %d lines, from %r" % (len(read), len(expected), read[:1]))
    print("gpsd, started 2 s late, read all %d lines from the first" % len(expected))


def late_tcp_client(korvane):
    """With the network alone, the first TCP client to connect, 2 s after the
    start, gets the very first line."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "track.nmea")
        lc.numbered_log(log, 10)
        expected = read_log(log)
        port = free_ports.port()
        run = lc.Korvane(korvane, "--tcp", str(port), "--wait-for-consumer", "--file", log, "--interval", "50")
        # Korvane says it waits once every output is open, its TCP server
        # listening; a busy machine may take a while to get there, and the
        # two seconds without a client count from then.
        if not wait_until(lambda: any("waiting for a consumer" in line for line in run.stderr), 30):
            fail("Korvane did not say it waits for a consumer: %r" % run.stderr)
        time.sleep(2)
        sent_before = len(run.sent)
        client = connect(port)
        received = b""
        while received.count(b"\r\n") < len(expected):
            chunk = client.recv(65536)
            if not chunk:
                break
            received += chunk
        client.close()
        status = run.proc.wait(10)
    if sent_before:
        fail("%d lines went out before a client connected" % sent_before)
    arrived = received.decode().split("\r\n")[:len(expected)]
    if arrived != expected:
        fail("the client got %r, not the log from its first line" % arrived[:2])
    if status != 0:
        fail("exit %d: %s" % (status, run.stderr))
    print("the client connecting after 2 s got all %d lines from the first" % len(expected))


def null_modem_at(korvane, folder, baud, lines, seconds):
    """Plays `lines` lines at --interval 1 through a socat pair, read as fast
    as it comes, until all have arrived or `seconds` have passed since the
    first did (which may take up to 30 s on a busy machine); returns (the
    arrivals as (time, line), the near end's speed, the run, the log's
    lines)."""
    log = os.path.join(folder, "long-%s.nmea" % baud)
    lc.numbered_log(log, lines)
    pair = lc.SocatPair(folder)
    reader = lc.Reader(pair.far, rate=None)
    args = ["--device", pair.near, "--file", log, "--interval", "1"]
    if baud:
        args += ["--baud", str(baud)]
    run = lc.Korvane(korvane, *args)
    # The speed while Korvane has the device open (it puts back the old
    # settings when it closes it).
    speed = None
    if wait_until(lambda: reader.lines, 30):
        near = os.open(pair.near, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        speed = termios.tcgetattr(near)[5]
        os.close(near)
        first = reader.lines[0][0]
        wait_until(lambda: len(reader.lines) >= lines, first + seconds - time.monotonic())
    run.stop()
    reader.close()
    pair.close()
    return list(reader.lines), speed, run, read_log(log)


def null_modem_speeds(korvane):
    """--baud 115200 through a null-modem pair: 1,000 lines (about 66 kB) at
    --interval 1 arrive whole, in order, within twice the line's time (about
    6 s) from the first to the last. At the default 4800 baud the same log is
    held to the line's 480 bytes a second: in 4 s from the first line no more
    than that much arrives."""
    with tempfile.TemporaryDirectory() as folder:
        arrivals, speed, run, expected = null_modem_at(korvane, folder, 115200, 1000, 30)
        arrived = [line for _, line in arrivals]
        size = sum(len(line) + 2 for line in expected)
        line_time = size / 11520.0
        if arrived[:1000] != expected:
            fail("at 115200 baud %d of 1000 lines arrived within 30 s of the first: %s" % (len(arrived), run.stderr))
        if speed != termios.B115200:
            fail("the device was set to speed %r, not 115200" % speed)
        # Measured from the first line's arrival, not from the start, which a
        # busy machine (or a sanitizer) stretches before anything is sent;
        # twice the line's time leaves room for a late loop and still tells
        # the fault: at 4800 baud the same log takes 138 s.
        fast = arrivals[999][0] - arrivals[0][0]
        if fast > 2 * line_time:
            fail("at 115200 baud the 1000 lines took %.1f s from the first, over twice the line's %.1f s" % (
                fast, line_time))
    with tempfile.TemporaryDirectory() as folder:
        arrivals, _, run, expected = null_modem_at(korvane, folder, None, 1000, 4)
        arrived = [line for _, line in arrivals]
        if not arrivals:
            fail("at 4800 baud nothing arrived: %s" % run.stderr)
        if arrived != expected[:len(arrived)]:
            fail("at 4800 baud lines arrived out of order or cut")
        # What arrived within 4 s of the first line: 4 s of line, what the
        # port may hold at once, and a little for the pair's start. A line
        # not held to 4800 baud brings the whole 66 kB in that time.
        first = arrivals[0][0]
        slow_bytes = sum(len(line) + 2 for t, line in arrivals if t - first <= 4)
        if slow_bytes > 4.5 * 480 + 400:
            fail("at 4800 baud %d bytes arrived in 4 s, more than the line carries" % slow_bytes)
    print("115200 baud: %d bytes in %.1f s from the first line (line time %.1f s); "
          "4800 baud: %d bytes in 4 s (line time %.1f s)" % (size, fast, line_time, slow_bytes, slow_bytes / 480.0))


def bad_baud(korvane):
    """--baud with a speed no line runs at is a bad option: status 2, the
    option named and the speeds listed, nothing sent."""
    done = subprocess.run([korvane, "--headless", "--virtual", "--baud", "1234"], capture_output=True, text=True,
                          timeout=10)
    if done.returncode != 2:
        fail("--baud 1234 ended with %d, expected 2" % done.returncode)
    if "--baud" not in done.stderr or "4800, 9600, 19200, 38400, 57600 or 115200" not in done.stderr:
        fail("the message does not name --baud and its speeds: %r" % done.stderr)
    if done.stdout:
        fail("--baud 1234 printed on standard output: %r" % done.stdout)
    print(done.stderr.strip())


def progress(korvane):
    """On a terminal, a playback's progress is one status line rewritten with
    a carriage return a few times a second, taken away at the end; with
    standard error a pipe, nothing is said at all."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "track.nmea")
        lc.numbered_log(log, 200)
        args = [korvane, "--headless", "--virtual", "--file", log, "--interval", "10"]
        master, slave = pty.openpty()
        started = time.monotonic()
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=slave)
        os.close(slave)
        seen = b""
        while True:
            ready, _, _ = select.select([master], [], [], 10)
            if not ready:
                break
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        status = proc.wait(10)
        took = time.monotonic() - started
        os.close(master)
        piped = subprocess.run(args, capture_output=True, timeout=30)
        # The echo onto the same terminal: a status line would be written
        # into the echoed lines, so there is none.
        master, slave = pty.openpty()
        echoing = subprocess.Popen(args + ["--echo"], stdout=slave, stderr=slave)
        os.close(slave)
        echoed = b""
        while True:
            ready, _, _ = select.select([master], [], [], 10)
            if not ready:
                break
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            echoed += chunk
        echoing.wait(10)
        os.close(master)
    if status != 0:
        fail("exit %d on a terminal: %r" % (status, seen))
    text = seen.decode("ascii", "replace")
    shown = re.findall(r"\rline (\d+) of 200 \((\d+)%\), recorded (\d\d:\d\d:\d\d)", text)
    if len(shown) < 2:
        fail("no progress line kept up to date: %r" % text[:300])
    numbers = [int(n) for n, _, _ in shown]
    if numbers != sorted(numbers) or numbers[-1] < 100:
        fail("the lines shown do not go forward to the end: %r" % numbers)
    if len(shown) > 5 * took + 2:
        fail("%d status lines in %.1f s: more than a few a second" % (len(shown), took))
    if "\n" in text:
        fail("a whole line was said where only the status line was due: %r" % text[:200])
    if not text.endswith("\r\x1b[K"):
        fail("the status line was not taken away at the end: %r" % text[-80:])
    if piped.returncode != 0 or piped.stderr:
        fail("with standard error a pipe: exit %d, said %r" % (piped.returncode, piped.stderr))
    echoed_text = echoed.decode("ascii", "replace")
    if "\rline " in echoed_text or echoed_text.count("$GP") < 200:
        fail("with the echo on the same terminal: %r" % echoed_text[-300:])
    print("%d status lines in %.1f s, the last %r; nothing on a pipe" % (len(shown), took, shown[-1]))


CASES = {
    "bad-baud": bad_baud,
    "progress": progress,
    "late-reader": late_reader,
    "late-tcp-client": late_tcp_client,
    "late-gpsd": late_gpsd,
    "null-modem-speeds": null_modem_speeds,
}

if __name__ == "__main__":
    CASES[sys.argv[2]](sys.argv[1])
