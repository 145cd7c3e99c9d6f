"""Clients that send without pause must not slow the stream: a reading client
beside three talkers still gets a cycle every interval, and SIGTERM still ends
the run at once.

Usage: tcp_talkers.py KORVANE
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
port = free_ports.port()

run = subprocess.Popen([korvane, "--headless", "--tcp", f"127.0.0.1:{port}", "--interval", "100"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=tempfile.mkdtemp())
reader = None
deadline = time.monotonic() + 10
while reader is None and time.monotonic() < deadline:
    try:
        reader = socket.create_connection(("127.0.0.1", port))
    except ConnectionRefusedError:
        time.sleep(0.05)
reader.settimeout(0.3)

stop = threading.Event()


def talk():
    talker = socket.create_connection(("127.0.0.1", port))
    chunk = b"x" * (1 << 20)
    try:
        while not stop.is_set():
            talker.sendall(chunk)
    except OSError:
        pass


talkers = [threading.Thread(target=talk, daemon=True) for _ in range(3)]
for t in talkers:
    t.start()
time.sleep(0.5)  # the talkers are in full flow
start = time.monotonic()
cycles = 0
while time.monotonic() - start < 4:
    try:
        cycles += reader.recv(65536).count(b"$GPGGA")
    except socket.timeout:
        pass
stop.set()
began = time.monotonic()
run.send_signal(signal.SIGTERM)
status = run.wait(timeout=10)
ended_after = time.monotonic() - began

said = run.stderr.read().decode(errors="replace").splitlines()

problems = []
# Each client's arrival is said at once, one line each, naming the server.
prefix = f"korvane: TCP 127.0.0.1:{port}: "
arrivals = [line for line in said if line.startswith(prefix + "client ") and " connected (" in line]
if len(arrivals) != 4:
    problems.append(f"{len(arrivals)} clients said to connect, expected 4: {said[:8]}")
strays = [line for line in said if not line.startswith(prefix)]
if strays:
    problems.append(f"lines on standard error not about the server: {strays[:3]}")
# 40 cycles are due in 4 s at 100 ms; a loop kept busy by the talkers gave 0.
if cycles < 20:
    problems.append(f"the reading client got {cycles} cycles in 4 s at interval 100 ms beside three talkers")
# A loop the talkers starve never gets to the signal (the wait above runs out
# at 10 s); 5 s leaves room for a busy machine and, under AddressSanitizer,
# for its leak scan at exit, and still tells a quit that waits on the
# talkers.
if status != 0 or ended_after > 5:
    problems.append(f"SIGTERM: status {status} after {ended_after:.2f} s")
for p in problems:
    print("FAIL tcp talkers:", p)
if not problems:
    print(f"ok   tcp talkers: {cycles} cycles in 4 s beside three talkers")
sys.exit(1 if problems else 0)
