#!/usr/bin/env python3
"""The serial line keeps its pace while standard error or standard output is
held by a reader that takes nothing, for a minute.

Usage: stalled_standard_streams.py KORVANE CASE [SECONDS]
CASE is one of:
  stderr-pipe         standard error is a full pipe nobody reads, and TCP
                      clients coming and going give Korvane things to say
  stderr-terminal     the same with standard error a terminal stopped by
                      Ctrl-S
  stdout-socket-echo  --echo to a socket nobody reads (a stuck journal
                      stream), whose small buffer is full within seconds
A reader on the virtual port notes when each GGA arrives; every gap must be
within 10 % of the interval. Exits 0 when that holds, 1 with the reason
otherwise.
"""
import fcntl
import os
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import threading
import time
import tty

import free_ports

INTERVAL_MS = 1000  # a whole cycle (about 280 bytes) fits a 4800-baud line in it
F_SETPIPE_SZ = 1031


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


class GgaReader:
    """Reads the virtual port in a thread and notes when each GGA arrived."""

    def __init__(self, path):
        deadline = time.monotonic() + 10
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                fail("the virtual port %s did not appear" % path)
            time.sleep(0.05)
        self.fd = os.open(path, os.O_RDONLY | os.O_NOCTTY)
        tty.setraw(self.fd)
        self.arrivals = []
        self.stopped = False
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        pending = b""
        while not self.stopped:
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                return
            if not chunk:
                return
            now = time.monotonic()
            pending += chunk
            while b"\r\n" in pending:
                line, pending = pending.split(b"\r\n", 1)
                if line.startswith(b"$GPGGA"):
                    self.arrivals.append(now)

    def close(self):
        self.stopped = True
        os.close(self.fd)


def fill_without_blocking(fd, write):
    """Writes into `fd` until it takes no more, leaving its flags as they
    were (Korvane must find them as a shell leaves them)."""
    flags = fcntl.fcntl(fd, fcntl.F_GETFL)
    fcntl.fcntl(fd, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    filled = 0
    try:
        while True:
            filled += write(b"x" * 512)
    except BlockingIOError:
        pass
    finally:
        fcntl.fcntl(fd, fcntl.F_SETFL, flags)
    return filled


def stop(proc):
    """Ends Korvane as a user would; one stuck in a write is killed."""
    if proc.poll() is not None:
        return proc.returncode
    proc.send_signal(signal.SIGTERM)
    try:
        return proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return "killed: SIGTERM did not end it in 10 s"


def check_gaps(arrivals, seconds):
    expected = INTERVAL_MS / 1000.0
    if len(arrivals) < seconds * 0.9:
        fail("only %d GGA in %d s" % (len(arrivals), seconds))
    gaps = [b - a for a, b in zip(arrivals, arrivals[1:])]
    bad = [(i, round(g, 3)) for i, g in enumerate(gaps) if abs(g - expected) > 0.1 * expected]
    if bad:
        fail("%d of %d GGA gaps off the %d ms interval by more than 10 %%: %s"
             % (len(bad), len(gaps), INTERVAL_MS, bad[:10]))
    return min(gaps), max(gaps)


class FullPipe:
    """A pipe whose buffer is full, nobody reading it until release()."""

    def __init__(self):
        self.read_end, self.write_end = os.pipe()
        fcntl.fcntl(self.write_end, F_SETPIPE_SZ, 4096)
        fill_without_blocking(self.write_end, lambda b: os.write(self.write_end, b))
        self.what = "a full pipe"

    def release(self):
        """The reader starts reading; returns the descriptor to read."""
        return self.read_end


class StoppedTerminal:
    """A terminal whose output is stopped, as Ctrl-S stops it."""

    def __init__(self):
        self.read_end, self.write_end = os.openpty()
        tty.setraw(self.write_end)
        termios.tcflow(self.write_end, termios.TCOOFF)
        self.what = "a terminal stopped by Ctrl-S"

    def release(self):
        termios.tcflow(self.write_end, termios.TCOON)
        return self.read_end


def stalled_stderr(korvane, seconds, folder, destination):
    link = os.path.join(folder, "gps")
    port = free_ports.port()
    proc = subprocess.Popen([korvane, "--headless", "--virtual=" + link, "--interval", str(INTERVAL_MS),
                             "--tcp", "127.0.0.1:%d" % port], stdout=subprocess.DEVNULL,
                            stderr=destination.write_end)
    reader = GgaReader(link)
    # Clients come and go: each is a notice for standard error.
    clients = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end and proc.poll() is None:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                clients += 1
        except OSError:
            pass
        time.sleep(0.25)
    ended = proc.poll()
    reader.close()
    if ended is not None:
        fail("Korvane ended by itself with status %d" % ended)
    # Now standard error is read: what Korvane had to say while it was held
    # arrives (behind what filled it).
    said = b""
    read_end = destination.release()
    fcntl.fcntl(read_end, fcntl.F_SETFL, os.O_NONBLOCK)
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        try:
            said += os.read(read_end, 65536)
        except BlockingIOError:
            time.sleep(0.05)
    status = stop(proc)
    os.close(read_end)
    os.close(destination.write_end)
    low, high = check_gaps(reader.arrivals, seconds)
    lines = [line for line in said.lstrip(b"x").decode("ascii", "replace").split("\n") if line]
    if not any(line.startswith("korvane: ") for line in lines):
        fail("nothing was said on standard error while it was held (%d clients); the case tested nothing"
             % clients)
    print("%d GGA, gaps %.3f to %.3f s, while standard error was %s; %d clients; %d lines said after it, "
          "status %s" % (len(reader.arrivals), low, high, destination.what, clients, len(lines), status))


def stderr_pipe(korvane, seconds, folder):
    stalled_stderr(korvane, seconds, folder, FullPipe())


def stderr_terminal(korvane, seconds, folder):
    stalled_stderr(korvane, seconds, folder, StoppedTerminal())


def stdout_socket_echo(korvane, seconds, folder):
    link = os.path.join(folder, "gps")
    ours, theirs = socket.socketpair()
    # As small as the system allows: a few cycles fill it.
    theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4096)
    ours.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    # Full but for the few lines said before the run starts (the virtual
    # port's path): the echo's first lines fill it.
    fill_without_blocking(theirs.fileno(), lambda b: theirs.send(b, socket.MSG_DONTWAIT))
    ours.recv(2048)
    errors = open(os.path.join(folder, "stderr"), "w+b")
    proc = subprocess.Popen([korvane, "--headless", "--virtual=" + link, "--interval", str(INTERVAL_MS), "--echo"],
                            stdout=theirs.fileno(), stderr=errors)
    theirs.close()
    reader = GgaReader(link)
    time.sleep(seconds)
    ended = proc.poll()
    reader.close()
    if ended is not None:
        fail("Korvane ended by itself with status %d" % ended)
    # Now the socket is read: the echo that waited in Korvane arrives, far
    # more than the socket itself could hold, in whole lines.
    echoed = b""
    ours.setblocking(False)
    quiet_since = time.monotonic()
    while time.monotonic() - quiet_since < 0.5:
        try:
            chunk = ours.recv(65536)
        except BlockingIOError:
            time.sleep(0.02)
            continue
        if not chunk:
            break
        echoed += chunk
        quiet_since = time.monotonic()
    status = stop(proc)
    ours.close()
    low, high = check_gaps(reader.arrivals, seconds)
    lines = echoed.lstrip(b"x").decode("ascii", "replace").split("\n")
    # What is said before the run starts: where the virtual port is.
    lines = [line for line in lines if not line.startswith(("Virtual serial port: ", "Linked as: "))]
    if lines[-1] != "" or not all(line.startswith("$GP") and "*" in line for line in lines[:-1]):
        fail("the echo arrived torn: %r" % [line for line in lines if not line.startswith("$GP")][:3])
    if len(echoed) < 2 * 4096:
        fail("only %d bytes of echo waited: the socket never stalled it, so the case tested nothing" % len(echoed))
    if len(lines) - 1 < 5 * (len(reader.arrivals) - 2):
        fail("%d echoed lines for %d cycles: the echo lost lines it had room for"
             % (len(lines) - 1, len(reader.arrivals)))
    print("%d GGA, gaps %.3f to %.3f s, while the echo's socket was unread; %d echoed lines waited; status %s"
          % (len(reader.arrivals), low, high, len(lines) - 1, status))


CASES = {"stderr-pipe": stderr_pipe, "stderr-terminal": stderr_terminal, "stdout-socket-echo": stdout_socket_echo}


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in CASES:
        print(__doc__)
        sys.exit(2)
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    with tempfile.TemporaryDirectory() as folder:
        CASES[sys.argv[2]](sys.argv[1], seconds, folder)


if __name__ == "__main__":
    main()
