"""TCP clients as they really behave, against a real korvane:

  paused       Korvane is stopped (SIGSTOP) for longer than the stall time,
               then continued: a client that read all along stays.
  half-closed  a client that shuts its sending side at once (as
               `socat TCP:... - </dev/null` does) gets the stream.
  storm        clients connect and close by the thousand: standard error
               gets a few lines and a count, not a line for each.

Usage: tcp_clients.py KORVANE CASE
"""
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import free_ports

korvane = os.path.abspath(sys.argv[1])
case = sys.argv[2]


def start(port, interval=100):
    errors = tempfile.TemporaryFile()
    run = subprocess.Popen([korvane, "--headless", "--tcp", f"127.0.0.1:{port}", "--interval", str(interval)],
                           stdout=subprocess.DEVNULL, stderr=errors, cwd=tempfile.mkdtemp())
    return run, errors


def connect(port):
    deadline = time.monotonic() + 10
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port))
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


class Reader:
    """Reads all the time in a thread; counts GGA sentences and notes when
    the stream ended."""

    def __init__(self, sock):
        self.sock = sock
        self.gga = 0
        self.ended = False
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    break
                self.gga += data.count(b"$GPGGA")
        except OSError:
            pass
        self.ended = True


def finish(run, errors):
    run.send_signal(signal.SIGTERM)
    status = run.wait(timeout=10)
    errors.seek(0)
    return status, errors.read().decode(errors="replace")


problems = []
port = free_ports.port()
run, errors = start(port)
reader = None

if case == "paused":
    reader = Reader(connect(port))
    time.sleep(1)
    # Each stop longer than the 5 s a client may take nothing. Whether the
    # first look after a stop finds a sentence waiting depends on which timer
    # is due first; four stops make it all but certain that one does.
    for stop in range(4):
        run.send_signal(signal.SIGSTOP)
        time.sleep(5.5)
        run.send_signal(signal.SIGCONT)
        time.sleep(0.6)
        if reader.ended:
            problems.append(f"the stream ended after stop {stop + 1}")
            break
    before = reader.gga
    time.sleep(1)
    # 10 cycles are due in 1 s at 100 ms.
    if reader.gga - before < 5:
        problems.append(f"{reader.gga - before} GGA in the second after the last stop")
    status, said = finish(run, errors)
    if "took nothing" in said or "disconnected" in said:
        problems.append(f"the reading client was blamed for our stop: {said.splitlines()}")
elif case == "half-closed":
    sock = connect(port)
    sock.shutdown(socket.SHUT_WR)
    reader = Reader(sock)
    time.sleep(3)
    status, said = finish(run, errors)
    # 30 cycles are due in 3 s at 100 ms.
    if reader.gga < 20:
        problems.append(f"the client that only reads got {reader.gga} GGA in 3 s")
    if " left " in said:
        problems.append(f"said to have left: {said.splitlines()}")
elif case == "storm":
    reader = Reader(connect(port))
    began = time.monotonic()
    storms = 0
    while time.monotonic() - began < 6:
        s = connect(port)
        s.close()
        storms += 1
    time.sleep(5.5)  # the last period's count is said
    gga, ended = reader.gga, reader.ended
    status, said = finish(run, errors)
    lines = [line for line in said.splitlines() if " client" in line or "more clients" in line]
    counts = [line for line in lines if "in the last 5 s:" in line and "more clients" in line]
    # A few at once, then about one count a period: bounded, whatever the storm.
    if len(lines) > 16:
        problems.append(f"{len(lines)} lines about clients for {storms} connections: {lines[:8]}")
    if not counts:
        problems.append(f"no count of the storm: {lines}")
    if ended or gga < 60:
        problems.append(f"the reading client got {gga} GGA in 11 s beside the storm, stream ended: {ended}")
    if storms < 500:
        problems.append(f"only {storms} connections in 6 s: not a storm")
else:
    sys.exit(f"unknown case {case}")

if status != 0:
    problems.append(f"SIGTERM: status {status}")
for p in problems:
    print(f"FAIL tcp clients, {case}:", p)
if not problems:
    print(f"ok   tcp clients, {case}")
    if case == "storm":
        print(f"     {storms} connections cost {len(lines)} lines: {lines[-1]}")
sys.exit(1 if problems else 0)
