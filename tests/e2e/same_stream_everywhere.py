"""One run of Korvane with a virtual port, a TCP server and a UDP sender: all
three must carry the same whole sentences in the same order.

Usage: same_stream_everywhere.py KORVANE
"""
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

import free_ports

korvane = sys.argv[1]
work = tempfile.mkdtemp()
link = os.path.join(work, "gps0")


udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(("127.0.0.1", 0))
udp_port = udp.getsockname()[1]
tcp_port = free_ports.port()

# Nothing goes out before the virtual port's consumer (this script) has
# opened it, however slowly a busy machine starts either side; the TCP client
# connects right after, while the port's consumer settles.
run = subprocess.Popen(
    [korvane, "--headless", f"--virtual={link}", "--tcp", f"127.0.0.1:{tcp_port}", "--udp",
     f"127.0.0.1:{udp_port}", "--interval", "1000", "--count", "3", "--wait-for-consumer"],
    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=work)

deadline = time.monotonic() + 10
while not os.path.islink(link) and time.monotonic() < deadline:
    time.sleep(0.02)
serial = os.open(link, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
tcp = None
while tcp is None and time.monotonic() < deadline:
    try:
        tcp = socket.create_connection(("127.0.0.1", tcp_port))
    except ConnectionRefusedError:
        time.sleep(0.02)

got = {"virtual": b"", "tcp": b"", "udp": b""}
datagrams = []
open_streams = {serial: "virtual", tcp.fileno(): "tcp", udp.fileno(): "udp"}
end = time.monotonic() + 15
while time.monotonic() < end:
    ready, _, _ = select.select(list(open_streams), [], [], 0.2)
    for fd in ready:
        name = open_streams[fd]
        try:
            chunk = os.read(fd, 65536) if name != "udp" else udp.recv(65536)
        except (BlockingIOError, OSError):
            chunk = b""
        if name == "udp":
            datagrams.append(chunk)
        if not chunk and name == "tcp":
            del open_streams[fd]  # the run has ended and closed its clients
            continue
        got[name] += chunk
    if run.poll() is not None and "tcp" not in open_streams.values():
        break
run.wait(timeout=10)
udp.settimeout(0.3)
try:
    while True:
        chunk = udp.recv(65536)
        datagrams.append(chunk)
        got["udp"] += chunk
except socket.timeout:
    pass

problems = []
if run.returncode != 0:
    problems.append(f"Korvane ended with {run.returncode}: {run.stderr.read().decode(errors='replace')}")
lines = {}
for name, data in got.items():
    if not data.endswith(b"\r\n"):
        problems.append(f"{name}: does not end with a whole sentence: {data[-80:]!r}")
    lines[name] = data.decode("ascii", errors="replace").split("\r\n")[:-1]
if len(lines["virtual"]) != 15:
    problems.append(f"virtual port: {len(lines['virtual'])} sentences, expected 15")
for name in ("tcp", "udp"):
    if lines[name] != lines["virtual"]:
        problems.append(f"{name} differs from the virtual port:\n  {lines[name]}\n  {lines['virtual']}")
if any(not d.endswith(b"\r\n") or d.count(b"\r\n") != 1 for d in datagrams if d):
    problems.append("a datagram is not exactly one sentence with CR LF")
for p in problems:
    print("FAIL same stream:", p)
if not problems:
    print(f"ok   same stream: {len(lines['virtual'])} sentences alike on the virtual port, TCP and UDP")
sys.exit(1 if problems else 0)
