"""How many lines a second a recording reaches its consumers with --pace
recorded --rate max: Korvane plays a generated log of LINES GGA sentences
(67 bytes with CR LF, ten epochs a second of recorded time) headless to its
virtual port and to one TCP client at once; a reader on the port and the TCP
client each count the lines that arrive and time them from the first to the
last. Every line must arrive, whole and in order, at both.

With --tcp-only the stream goes to the network alone (no --virtual); with
--port-only there is no TCP client.

Usage: playback_throughput.py KORVANE [LINES] [--tcp-only | --port-only]"""
import os
import select
import socket
import subprocess
import sys
import tempfile
import multiprocessing
import time
import tty


LINE_BYTES = 67  # with CR LF, as a receiver's GGA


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
            body = "GPGGA,%02d%02d%02d.%d,5352.082,N,01043.120,E,1,08,1.0,%07d,M,,M,," % (
                s // 3600 % 24, s // 60 % 60, s % 60, tenths % 10, i)
            out.write("$%s*%s\r\n" % (body, checksum(body)))


class Count:
    """Counts lines as they come, at C speed: a chunk's line ends are counted,
    and the number of the last whole line in each chunk must be the count so
    far, so a line lost, doubled, cut or out of order shows."""

    def __init__(self):
        self.lines = 0
        self.first = None
        self.last = None
        self.in_order = True
        self.tail = b""

    def take(self, data):
        now = time.monotonic()
        if self.first is None:
            self.first = now
        data = self.tail + data
        ends = data.count(b"\r\n")
        if ends:
            cut = data.rindex(b"\r\n")
            last_line = data[:cut].rsplit(b"\r\n", 1)[-1]
            self.lines += ends
            if int(last_line.split(b",")[9]) != self.lines - 1 or cut + 2 != LINE_BYTES * ends:
                self.in_order = False
            self.tail = data[cut + 2:]
            self.last = now
        else:
            self.tail = data


def report(count, results, name):
    results.put((name, count.lines, count.first, count.last, count.in_order))


def read_port(path, total, results):
    count = Count()
    fd = os.open(path, os.O_RDONLY | os.O_NOCTTY)
    tty.setraw(fd)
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
        count.take(data)
    os.close(fd)
    report(count, results, "virtual port")


def read_tcp(port, total, results):
    count = Count()
    for _ in range(100):
        try:
            sock = socket.create_connection(("127.0.0.1", port))
            break
        except OSError:
            time.sleep(0.05)
    sock.settimeout(5)
    # Whole 64 KiB at a time (the log's size is known): one wake-up per
    # chunk, not per segment of a line or two, so the reader keeps up.
    remaining = LINE_BYTES * total
    while count.lines < total:
        try:
            data = sock.recv(min(1 << 16, remaining), socket.MSG_WAITALL)
        except socket.timeout:
            break
        remaining -= len(data)
        if not data:
            break
        count.take(data)
    sock.close()
    report(count, results, "TCP client")


def main():
    korvane = sys.argv[1]
    tcp_only = "--tcp-only" in sys.argv
    port_only = "--port-only" in sys.argv
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    total = int(args[1]) if len(args) > 1 else 500000
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "big.nmea")
        write_log(log, total)
        port = 30000 + os.getpid() % 10000
        # A FIFO holds the log back until both consumers are there: nothing
        # is sent before the first line is written into it.
        fifo = os.path.join(work, "feed")
        os.mkfifo(fifo)
        line_args = [] if tcp_only else ["--virtual"]
        tcp_args = [] if port_only else ["--tcp", str(port)]
        proc = subprocess.Popen([korvane, "--headless", *line_args, *tcp_args, "--file", fifo, "--pace",
                                 "recorded", "--rate", "max"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True)
        path = None
        for line in ([] if tcp_only else proc.stdout):
            if line.startswith("Virtual serial port: "):
                path = line.split(": ", 1)[1].split()[0]
                break
        # Each consumer a process of its own, so that neither waits for the other.
        results = multiprocessing.Queue()
        readers = [] if port_only else [multiprocessing.Process(target=read_tcp, args=(port, total, results))]
        if not tcp_only:
            readers.append(multiprocessing.Process(target=read_port, args=(path, total, results)))
        for r in readers:
            r.start()
        time.sleep(1.0)
        with open(log, "rb") as src, open(fifo, "wb") as feed:
            while True:
                chunk = src.read(1 << 20)
                if not chunk:
                    break
                feed.write(chunk)
        counted = [results.get(timeout=600) for _ in readers]
        for r in readers:
            r.join(timeout=60)
        proc.terminate()
        proc.wait(timeout=30)
        stderr = proc.stderr.read()
        ok = True
        for name, lines, first, last, in_order in sorted(counted, reverse=True):
            seconds = (last - first) if first and last else 0
            rate = lines / seconds if seconds > 0 else 0
            print("%-12s %7d of %d lines, whole and in order: %s, %.2f s, %.0f lines/s" % (
                name, lines, total, "yes" if in_order else "NO", seconds, rate))
            ok = ok and lines == total and in_order
        if stderr.strip():
            print("korvane said:", stderr.strip()[:2000])
        sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
