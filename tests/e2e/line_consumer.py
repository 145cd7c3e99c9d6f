"""A consumer at the far end of Korvane's line, for the end-to-end tests and
the latency benchmark: Korvane runs headless with --echo (the echo says when
each sentence was sent), a reader drains the line at a chosen rate (480 bytes
a second is what a 4800-baud line carries), and every line that arrives is
matched to the sentence that was sent."""
import os
import re
import select
import signal
import statistics
import subprocess
import threading
import time
import tty

LINE_RATE = 480  # bytes a second: 4800 baud at 10 bits a character


def checksum(body):
    value = 0
    for ch in body.encode():
        value ^= ch
    return "%02X" % value


def numbered_log(path, count):
    """A recording whose lines are all different, so each arrival names its line."""
    with open(path, "w") as out:
        for i in range(count):
            seconds = i // 10
            body = "GPGGA,%02d%02d%02d.%d,5352.%03d,N,01043.120,E,1,08,1.0,%d,M,44.0,M,," % (
                seconds // 3600 % 24, seconds // 60 % 60, seconds % 60, i % 10, i % 1000, i)
            out.write("$%s*%s\r\n" % (body, checksum(body)))


def line_number(line):
    """The number of a line made by numbered_log (its altitude field)."""
    return int(line.split(",")[9])


class Korvane:
    """korvane --headless --echo ARGS; timestamps every echoed sentence."""

    def __init__(self, korvane, *args):
        self.proc = subprocess.Popen([korvane, "--headless", "--echo", *args], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.sent = []  # (time, sentence)
        self.virtual_path = None
        self.stderr = []
        self._path_ready = threading.Event()
        threading.Thread(target=self._read_stdout, daemon=True).start()
        threading.Thread(target=self._read_stderr, daemon=True).start()

    def _read_stdout(self):
        for line in self.proc.stdout:
            now = time.monotonic()
            line = line.rstrip("\n")
            m = re.match(r"Virtual serial port: (\S+)", line)
            if m:
                self.virtual_path = m.group(1)
                self._path_ready.set()
            elif line.startswith("$"):
                self.sent.append((now, line))
        self._path_ready.set()

    def _read_stderr(self):
        for line in self.proc.stderr:
            self.stderr.append(line.rstrip("\n"))

    def wait_for_virtual_path(self, timeout=10):
        self._path_ready.wait(timeout)
        return self.virtual_path

    def running(self):
        return self.proc.poll() is None

    def stop(self, timeout=5):
        if self.running():
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return self.proc.wait()


class Reader:
    """Opens a terminal as a consumer would and reads it at `rate` bytes a
    second (None: as fast as it comes). pause() stops reading, as a consumer
    stopped in a debugger would; resume() goes on."""

    def __init__(self, path, rate=LINE_RATE):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd)
        self.rate = rate
        self.lines = []  # (time, line without CR LF)
        self.partial = b""
        self._paused = threading.Event()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        tokens = 0.0
        last = time.monotonic()
        step = 0.05
        while not self._stop.is_set():
            now = time.monotonic()
            if self._paused.is_set():
                last = now
                tokens = 0.0
                time.sleep(step)
                continue
            if self.rate is None:
                want = 65536
            else:
                # Tokens for at most half a second of reading: a loop that
                # wakes late on a busy machine catches up on what it missed
                # (with a cap of a step or two it would read below the rate
                # from then on and the backlog would grow in the pair), and
                # the reader still averages `rate` and never reads a burst
                # of more than half a second's worth.
                tokens = min(tokens + (now - last) * self.rate, self.rate * 0.5)
                last = now
                want = int(tokens)
                if want == 0:
                    time.sleep(step)
                    continue
            ready, _, _ = select.select([self.fd], [], [], step)
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, want)
            except BlockingIOError:
                continue
            except OSError:
                return
            if self.rate is not None:
                tokens -= len(chunk)
                time.sleep(step)
            stamp = time.monotonic()
            self.partial += chunk
            while b"\r\n" in self.partial:
                line, self.partial = self.partial.split(b"\r\n", 1)
                self.lines.append((stamp, line.decode("ascii", "replace")))

    def pause(self):
        self._paused.set()

    def resume(self):
        self._paused.clear()

    def close(self):
        self._stop.set()
        self._thread.join()
        os.close(self.fd)


class SocatPair:
    """A null-modem pair of pseudo-terminals, as users test without hardware."""

    def __init__(self, folder):
        self.near = os.path.join(folder, "near")
        self.far = os.path.join(folder, "far")
        self.proc = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + self.near,
                                      "pty,raw,echo=0,link=" + self.far],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not (os.path.exists(self.near) and os.path.exists(self.far)):
            if time.monotonic() > deadline:
                raise RuntimeError("socat made no pair")
            time.sleep(0.05)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def match(sent, arrived):
    """Pairs each arrived line with the sent sentence it is, in order. Returns
    (latencies in seconds as (arrival time, latency), lines that match no sent
    sentence, the indices in `sent` of the sentences that arrived)."""
    latencies = []
    strangers = []
    found = set()
    at = 0
    for t, line in arrived:
        for i in range(at, min(len(sent), at + 5000)):
            if sent[i][1] == line:
                latencies.append((t, t - sent[i][0]))
                found.add(i)
                at = i + 1
                break
        else:
            strangers.append(line)
    return latencies, strangers, found


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def median(values):
    return statistics.median(values) if values else float("nan")
