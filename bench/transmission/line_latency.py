#!/usr/bin/env python3
"""Latency on a 4800-baud line: Korvane runs headless for a while, a consumer
drains the line at 480 bytes a second, and every sentence that arrives is
matched to the moment Korvane sent it (its --echo line).

Usage: line_latency.py KORVANE {socat|virtual} {simulate|play} SECONDS

socat:   Korvane writes to one end of a socat null-modem pair (--device),
         the consumer reads the other end.
virtual: Korvane makes its virtual port (--virtual), the consumer reads it.
simulate: --interval 500; play: a numbered recording at --interval 100.

Prints one line of figures: sentences sent and arrived, latency median,
99th percentile and maximum, the median of the first and of the last minute
(growth over the run), sentences held back, and lines lost on the way.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import line_consumer as lc  # noqa: E402


def cycles_in(sent, gap=0.15):
    """Simulated cycles seen in the echo: bursts of sentences apart by more than `gap`."""
    starts = [t for i, (t, _) in enumerate(sent) if i == 0 or t - sent[i - 1][0] > gap]
    return starts


def main():
    korvane, line, source, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    with tempfile.TemporaryDirectory() as folder:
        args = []
        pair = None
        if source == "simulate":
            args += ["--interval", "500"]
        else:
            log = os.path.join(folder, "numbered.log")
            lc.numbered_log(log, 100000)
            args += ["--interval", "100", "--file", log]
        if line == "socat":
            pair = lc.SocatPair(folder)
            reader = lc.Reader(pair.far)
            run = lc.Korvane(korvane, "--device", pair.near, *args)
        else:
            run = lc.Korvane(korvane, "--virtual", *args)
            reader = lc.Reader(run.wait_for_virtual_path())
        start = time.monotonic()
        while time.monotonic() - start < seconds and run.running():
            time.sleep(0.5)
        ended_early = run.running() is False
        # The consumer's view at the end of the run: stop sending first, then
        # read what was sent in the run's last seconds for a little longer.
        stop_time = time.monotonic()
        status = run.stop()
        time.sleep(3)
        reader.close()
        if pair:
            pair.close()

    sent = [s for s in run.sent if s[0] <= stop_time]
    latencies, strangers, found = lc.match(sent, reader.lines)
    values = [lat for _, lat in latencies]
    first = [lat for t, lat in latencies if t - start < 60]
    last = [lat for t, lat in latencies if t > stop_time - 60]
    if source == "simulate":
        starts = cycles_in(sent)
        periods = [b - a for a, b in zip(starts, starts[1:])]
        period = lc.median(periods) if periods else 0.5
        expected = 5 * (int(round((starts[-1] - starts[0]) / period)) + 1) if starts else 0
        held = max(0, expected - len(sent))
        # Sentences sent in the last seconds may still be on their way.
        lost = len([i for i, s in enumerate(sent) if s[0] < stop_time - 5 and i not in found])
    else:
        numbers = [lc.line_number(s) for _, s in sent]
        held = (max(numbers) + 1 - len(set(numbers))) if numbers else 0
        arrived = {lc.line_number(line) for _, line in reader.lines if line.startswith("$GPGGA")}
        lost = len([n for (t, _), n in zip(sent, numbers) if t < stop_time - 5 and n not in arrived])
    print("%s %s %.0f s: sent %d, arrived %d, latency median %.2f s, p99 %.2f s, max %.2f s, "
          "first minute median %.2f s, last minute median %.2f s, held back %d, lost %d, not matched %d, "
          "ended early %s (exit %s), stderr: %s"
          % (line, source, seconds, len(sent), len(reader.lines), lc.median(values), lc.percentile(values, 99),
             max(values) if values else float("nan"), lc.median(first), lc.median(last), held, max(lost, 0),
             len(strangers), ended_early, status, " | ".join(sorted(set(run.stderr)))[:300]))


if __name__ == "__main__":
    main()
