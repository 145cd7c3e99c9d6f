#!/usr/bin/env python3
"""System-level figures of a running transmission, measured at a
pseudo-terminal reader: CPU time, pacing, throughput at interval 1, peak
memory while playing a 1 GB file and the time from Send to the first line.

Usage: measure_transmission.py KORVANE [--quick]
Prints one line per figure; bench/README.md records a run.
"""
import os
import pty
import select
import statistics
import subprocess
import sys
import tempfile
import time
import tty

KORVANE = sys.argv[1]
QUICK = "--quick" in sys.argv
TICKS = os.sysconf("SC_CLK_TCK")


class Reader:
    """The consumer's end of a pseudo-terminal: reads everything, timestamps lines."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.path = os.ttyname(self.slave)
        self.buffer = b""
        self.lines = []  # (arrival time, line)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except BlockingIOError:
                continue
            now = time.monotonic()
            self.buffer += chunk
            while b"\r\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\r\n", 1)
                self.lines.append((now, line))

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def start(reader, *args):
    return subprocess.Popen([KORVANE, "--headless", "--device", reader.path, *args],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def stop(proc):
    proc.terminate()
    proc.wait(timeout=10)


def cpu_at_500ms(seconds):
    reader = Reader()
    proc = start(reader, "--interval", "500")
    reader.pump(2)
    before = cpu_seconds(proc.pid)
    reader.pump(seconds)
    used = cpu_seconds(proc.pid) - before
    stop(proc)
    reader.close()
    return 100.0 * used / seconds


def pacing_at_100ms(seconds):
    reader = Reader()
    proc = start(reader, "--interval", "100")
    reader.pump(seconds)
    stop(proc)
    reader.close()
    starts = [t for t, line in reader.lines if line.startswith(b"$GPVTG")]
    ends = [t for t, line in reader.lines if line.startswith(b"$GPGSA")]
    periods = sorted((b - a) * 1000 for a, b in zip(starts, starts[1:]))
    # The cycle's own time, seen at the reader: first to last sentence.
    cycle = statistics.median((e - s) * 1000 for s, e in zip(starts, ends))
    p99 = periods[min(len(periods) - 1, int(len(periods) * 0.99))]
    return len(periods), statistics.median(periods), p99, cycle


def cycles_at_1ms(seconds):
    """Counts cycles as they arrive, without splitting lines: a reader that
    falls behind would make Korvane hold sentences back and count for it."""
    reader = Reader()
    proc = start(reader, "--interval", "1")
    counted = 0
    tail = b""
    began = None
    end = time.monotonic() + 1 + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([reader.master], [], [], 0.05)
        if not ready:
            continue
        chunk = tail + os.read(reader.master, 1 << 16)
        if began is None and time.monotonic() >= end - seconds:
            began, counted = time.monotonic(), 0
        counted += chunk.count(b"$GPVTG")
        tail = chunk[-5:]
    stop(proc)
    reader.close()
    return counted / (time.monotonic() - began)


def make_file(path, size):
    line = b"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
    block = line * max(1, min(size, 1 << 20) // len(line))
    with open(path, "wb") as f:
        written = 0
        while written < size:
            f.write(block)
            written += len(block)


def first_line_and_peak(path, interval, seconds):
    """Send happens right after Korvane prints its virtual port's path; the
    time from that line to the first line read there is Send to first line."""
    proc = subprocess.Popen([KORVANE, "--headless", "--virtual", "--interval", str(interval), "--file", path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    announced = proc.stdout.readline().decode()
    ready = time.monotonic()
    slave = os.open(announced.split(": ", 1)[1].strip(), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    tty.setraw(slave)
    reader = Reader.__new__(Reader)
    reader.master, reader.buffer, reader.lines = slave, b"", []
    reader.pump(seconds)
    first = reader.lines[0][0] - ready if reader.lines else float("nan")
    peak = peak_kib(proc.pid)
    stop(proc)
    os.close(slave)
    return first * 1000, peak


def simulation_peak(seconds):
    reader = Reader()
    proc = start(reader, "--interval", "100")
    reader.pump(seconds)
    peak = peak_kib(proc.pid)
    stop(proc)
    reader.close()
    return peak


def main():
    long_run = 5 if QUICK else 30
    print(f"CPU at interval 500 over {long_run} s: {cpu_at_500ms(long_run):.3f} % of one core")
    n, median, p99, cycle = pacing_at_100ms(5 if QUICK else 20)
    print(f"pacing at interval 100: {n} periods, median {median:.2f} ms, 99th percentile {p99:.2f} ms, "
          f"cycle seen at the reader {cycle:.3f} ms (goal: median within 1 ms of {100 + cycle:.2f})")
    print(f"cycles a second at interval 1 over 10 s: {cycles_at_1ms(3 if QUICK else 10):.0f}")
    with tempfile.TemporaryDirectory() as work:
        small = os.path.join(work, "small.nmea")
        big = os.path.join(work, "big.nmea")
        make_file(small, 100 * 72)
        make_file(big, (100 if QUICK else 1024) << 20)
        first_small, _ = first_line_and_peak(small, 100, 1)
        idle_peak = simulation_peak(3)
        first_big, big_peak = first_line_and_peak(big, 1, 10)
        first_big100, _ = first_line_and_peak(big, 100, 1)
        print(f"peak memory: simulating {idle_peak} KiB, {os.path.getsize(big) >> 20} MiB file at interval 1 "
              f"for 10 s {big_peak} KiB, difference {big_peak - idle_peak} KiB")
        print(f"Send to first line at interval 100: small file {first_small:.1f} ms, "
              f"{os.path.getsize(big) >> 20} MiB file {first_big100:.1f} ms")


main()
