"""How many lines a second a recording reaches its consumers with --pace
recorded --rate max: Korvane plays a generated log of LINES GGA sentences
(67 bytes with CR LF, ten epochs a second of recorded time) headless to its
virtual port and to one TCP client at once; a reader on the port and the TCP
client each count the lines that arrive and time them from the first to the
last. Every line must arrive, whole and in order, at both.

Usage: playback_throughput.py KORVANE [LINES]"""
import os
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tty


def checksum(body):
    value = 0
    for ch in body.encode():
        value ^= ch
    return "%02X" % value


def write_log(path, count):
    with open(path, "w") as out:
        for i in range(count):
            tenths = i
            s = tenths // 10
            body = "GPGGA,%02d%02d%02d.%d,5352.082,N,01043.120,E,1,08,1.0,%07d,M,44.0,M,," % (
                s // 3600 % 24, s // 60 % 60, s % 60, tenths % 10, i)
            out.write("$%s*%s\r\n" % (body, checksum(body)))


class Count:
    def __init__(self):
        self.lines = 0
        self.first = None
        self.last = None
        self.in_order = True
        self.expect = 0

    def take(self, data, pending):
        now = time.monotonic()
        pending += data
        parts = pending.split(b"\r\n")
        for line in parts[:-1]:
            if self.first is None:
                self.first = now
            number = int(line.split(b",")[9])
            if number != self.expect:
                self.in_order = False
            self.expect = number + 1
            self.lines += 1
        if len(parts) > 1:
            self.last = now
        return parts[-1]


def read_port(path, count, total):
    fd = os.open(path, os.O_RDONLY | os.O_NOCTTY)
    tty.setraw(fd)
    pending = b""
    while count.lines < total:
        ready, _, _ = select.select([fd], [], [], 5)
        if not ready:
            break
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            break
        if not data:
            break
        pending = count.take(data, pending)
    os.close(fd)


def read_tcp(port, count, total):
    for _ in range(100):
        try:
            sock = socket.create_connection(("127.0.0.1", port))
            break
        except OSError:
            time.sleep(0.05)
    sock.settimeout(5)
    pending = b""
    while count.lines < total:
        try:
            data = sock.recv(1 << 16)
        except socket.timeout:
            break
        if not data:
            break
        pending = count.take(data, pending)
    sock.close()


def main():
    korvane = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 500000
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "big.nmea")
        write_log(log, total)
        port = 30000 + os.getpid() % 10000
        # A FIFO holds the log back until both consumers are there: nothing
        # is sent before the first line is written into it.
        fifo = os.path.join(work, "feed")
        os.mkfifo(fifo)
        proc = subprocess.Popen([korvane, "--headless", "--virtual", "--tcp", str(port), "--file", fifo, "--pace",
                                 "recorded", "--rate", "max"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True)
        path = None
        for line in proc.stdout:
            if line.startswith("Virtual serial port: "):
                path = line.split(": ", 1)[1].split()[0]
                break
        on_port, on_tcp = Count(), Count()
        readers = [threading.Thread(target=read_port, args=(path, on_port, total)),
                   threading.Thread(target=read_tcp, args=(port, on_tcp, total))]
        for r in readers:
            r.start()
        time.sleep(1.0)
        with open(log, "rb") as src, open(fifo, "wb") as feed:
            while True:
                chunk = src.read(1 << 20)
                if not chunk:
                    break
                feed.write(chunk)
        for r in readers:
            r.join(timeout=600)
        proc.terminate()
        proc.wait(timeout=30)
        stderr = proc.stderr.read()
        ok = True
        for name, c in (("virtual port", on_port), ("TCP client", on_tcp)):
            seconds = (c.last - c.first) if c.first and c.last else 0
            rate = (c.lines - 1) / seconds if seconds > 0 else 0
            print("%-12s %7d of %d lines in order: %s, %.2f s, %.0f lines/s" % (
                name, c.lines, total, "yes" if c.in_order else "NO", seconds, rate))
            ok = ok and c.lines == total and c.in_order
        if stderr.strip():
            print("korvane said:", stderr.strip()[:2000])
        sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
