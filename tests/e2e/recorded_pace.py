"""A recording at its recorded pace, end to end.

timing KORVANE: a log of ten epochs one second apart (GGA, RMC, GSV each)
goes to the virtual port with --pace recorded at --rate 1 and --rate 10; a
reader on the port timestamps each arriving line. The epochs must arrive
1000 ms (100 ms) apart, each epoch's lines back to back: measured against
the schedule that fits them best, the median deviation at most 10 ms and
none over 50 ms; the median and the worst deviation are printed. Two
lead-in epochs give the reader time to open the port (without a consumer,
what is sent goes nowhere, as on a serial line with nothing plugged in).

pause KORVANE: ten epochs a second apart; once the fourth has arrived whole,
Korvane is stopped with SIGTSTP for three seconds and continued with
SIGCONT. The epoch that fell due meanwhile arrives at once (within half a
second), and the rest again a second apart: no burst of what fell due while
it was stopped.

gpsd KORVANE GPSD GPSPIPE: --loop --retime --count N to gpsd at -D 4 over the
virtual port: gpsd reports current UTC times, strictly rising, and the log's
positions in the log's order across the wraps, and logs no warning."""
import datetime
import signal
import json
import os
import select
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import tty

import free_ports


def checksum(body):
    value = 0
    for ch in body.encode():
        value ^= ch
    return "%02X" % value


def sentence(body):
    return "$%s*%s" % (body, checksum(body))


def epoch_lines(second, index):
    """GGA, RMC and GSV of 12:00:SS at a latitude that names the epoch."""
    t = "1200%02d.00" % second
    lat = "5352.%03d" % (100 + index)
    return [
        sentence("GPGGA,%s,%s,N,01043.120,E,1,08,0.9,10.0,M,44.0,M,," % (t, lat)),
        sentence("GPRMC,%s,A,%s,N,01043.120,E,0.0,0.0,170124,,,A" % (t, lat)),
        sentence("GPGSV,1,1,04,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45"),
    ]


def write_log(path, epochs, lead_in=0):
    with open(path, "w") as out:
        for k in range(lead_in + epochs):
            for line in epoch_lines(k, k - lead_in):
                out.write(line + "\r\n")


def start_korvane(korvane, *args):
    # A process group of its own whose parent (this script) is in another
    # group of the same session: the kernel discards SIGTSTP sent to an
    # orphaned group, which is what the test's own group may be under a CI
    # runner.
    return subprocess.Popen([korvane, "--headless", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, process_group=0)


def read_path(proc):
    for line in proc.stdout:
        if line.startswith("Virtual serial port: "):
            return line.split(": ", 1)[1].split()[0]
    return None


def timing(korvane, epochs_sent=10):
    failures = 0
    for rate, step_ms in ((1, 1000.0), (10, 100.0)):
        with tempfile.TemporaryDirectory() as work:
            log = os.path.join(work, "ten.nmea")
            lead_in = 2 if rate == 1 else 20  # about two seconds either way
            write_log(log, epochs_sent, lead_in)
            proc = start_korvane(korvane, "--virtual", "--file", log, "--pace", "recorded", "--rate", str(rate))
            path = read_path(proc)
            arrivals = read_lines(path, proc)
            proc.wait(timeout=30)
            ours = [(t, l) for t, l in arrivals if ",5352.1" in l]
            # Each epoch: the GGA and RMC naming it, and the GSV after them.
            epochs = {}
            for i, (t, l) in enumerate(arrivals):
                if ",5352.1" in l:
                    k = int(l.split(",5352.1", 1)[1][:2])
                    epochs.setdefault(k, []).append(t)
                    if l.startswith("$GPRMC") and i + 1 < len(arrivals):
                        epochs[k].append(arrivals[i + 1][0])  # its GSV
            if (sorted(epochs) != list(range(epochs_sent)) or any(len(v) != 3 for v in epochs.values())
                    or len(ours) != 2 * epochs_sent):
                print("FAIL rate %s: the %d epochs did not all arrive whole: %s" % (rate, epochs_sent, arrivals[-20:]))
                failures += 1
                continue
            # The schedule is anchored on the median of (t_k - k * step) over
            # all epochs, not on epoch 0 alone: on a busy machine any one
            # epoch, the first too, may reach the reader late, and measured
            # from a late first epoch every other one looks early by as
            # much. One late epoch then shows as its own deviation only.
            # What this still tells from the recorded pace (10 epochs):
            # - a burst (the log sent at once): the offsets t_k - k * step
            #   fall by a step an epoch, so they lie from 0 to -9 steps; the
            #   median deviation from their median is 2.5 steps (250 ms at
            #   rate 10, 2.5 s at rate 1), the worst 4.5 steps;
            # - --rate ignored (100 ms expected, 1000 ms seen): the offsets
            #   rise by 900 ms an epoch, median deviation about 2.25 s;
            # - a line per interval instead of an epoch per interval: epoch
            #   k starts 3k intervals in, the offsets rise by two steps an
            #   epoch (median deviation 5 steps), and an epoch's lines lie
            #   two steps apart, far over the 20 ms they may spread;
            # - a pace a few per cent off (say 5 %: 5 ms more an epoch at
            #   rate 10) spreads the offsets over 45 ms, median 12.5 ms.
            offsets = [(epochs[k][0] * 1000 - k * step_ms) for k in range(epochs_sent)]
            anchor = statistics.median(offsets)
            deviations = [abs(o - anchor) for o in offsets]
            spreads = [(max(v) - min(v)) * 1000 for v in epochs.values()]
            print("rate %s: epochs %s ms apart; deviation from the anchored schedule median %.1f ms, worst %.1f ms; "
                  "lines of an epoch within %.1f ms" % (rate, step_ms, statistics.median(deviations),
                                                       max(deviations), max(spreads)))
            if statistics.median(deviations) > 10 or max(deviations) > 50 or max(spreads) > 20:
                print("FAIL rate %s: off the recorded pace (deviations %s ms)" % (
                    rate, ", ".join("%.0f" % d for d in deviations)))
                failures += 1
    return failures


def read_lines(path, proc, on_line=None, seconds=30):
    """Every line arriving on the port until Korvane has ended: (monotonic, line)."""
    fd = os.open(path, os.O_RDONLY | os.O_NOCTTY)
    tty.setraw(fd)
    arrivals = []
    pending = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            if proc.poll() is not None:
                break
            continue
        now = time.monotonic()
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        pending += chunk
        while b"\r\n" in pending:
            line, pending = pending.split(b"\r\n", 1)
            arrivals.append((now, line.decode()))
            if on_line:
                on_line(now, arrivals[-1][1])
    os.close(fd)
    return arrivals


def epoch_of(line):
    """The epoch a GGA or RMC of epoch_lines names; None for other lines."""
    return int(line.split(",5352.1", 1)[1][:2]) if ",5352.1" in line else None


def pause(korvane):
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "ten.nmea")
        write_log(log, 10, 2)
        proc = start_korvane(korvane, "--virtual", "--file", log, "--pace", "recorded")
        path = read_path(proc)
        stopped = []
        fourth = []

        # Stopped once the fourth epoch's last line (its GSV) is out: a stop
        # inside an epoch holds the rest of it, and the next epoch then comes a
        # second after them, not at once.
        def stop_after_fourth(now, line):
            if line.startswith("$GPGGA") and epoch_of(line) == 3:
                fourth.append(now)
            if not stopped and fourth and line.startswith("$GPGSV"):
                proc.send_signal(signal.SIGTSTP)
                stopped.append(now)
                threading.Timer(3.0, lambda: (stopped.append(time.monotonic()), proc.send_signal(signal.SIGCONT))).start()

        arrivals = read_lines(path, proc, stop_after_fourth, 40)
        proc.wait(timeout=30)
        firsts = {}
        for t, line in arrivals:
            k = epoch_of(line)
            if k is not None and line.startswith("$GPGGA"):
                firsts.setdefault(k, t)
        if sorted(firsts) != list(range(10)) or len(stopped) != 2:
            print("FAIL not every epoch arrived: %s" % sorted(firsts))
            return 1
        continued = stopped[1]
        after = firsts[4] - continued
        gaps = [firsts[k + 1] - firsts[k] for k in range(4, 9)]
        print("pause: epoch 4 arrived %.0f ms after SIGCONT; then %s ms apart" % (
            after * 1000, ", ".join("%.0f" % (g * 1000) for g in gaps)))
        failures = 0
        # The epoch that fell due while stopped comes once Korvane runs
        # again; a busy machine may take a moment to schedule it and the
        # reader, hence half a second, against the three it was stopped (an
        # epoch held for a full interval after SIGCONT, or never, still
        # fails). The gaps after it: their median a second within 5 %, so
        # one late epoch (which shortens the gap after it) does not decide;
        # none under half a second, which a burst of what fell due while
        # stopped (gaps near 0) or a pace that catches up fails clearly.
        if not 0 <= after < 0.5:
            print("FAIL the epoch due while stopped did not come at once")
            failures += 1
        if abs(statistics.median(gaps) - 1.0) > 0.05 or min(gaps) < 0.5:
            print("FAIL the epochs after the pause are not a second apart")
            failures += 1
        return failures


def gpsd(korvane, gpsd_path, gpspipe):
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "five.nmea")
        write_log(log, 5)
        link = os.path.join(work, "gps0")
        port = free_ports.port()
        # 5 epochs of 3 lines a pass; 48 lines end the run in the fourth pass.
        proc = start_korvane(korvane, "--virtual=" + link, "--file", log, "--pace", "recorded", "--loop", "--retime",
                             "--count", "48")
        for _ in range(100):
            if os.path.islink(link):
                break
            time.sleep(0.1)
        errlog = open(os.path.join(work, "gpsd.err"), "w")
        daemon = subprocess.Popen([gpsd_path, "-N", "-n", "-b", "-D", "4", "-S", str(port), "-F",
                                   os.path.join(work, "gpsd.sock"), link], stderr=errlog)
        time.sleep(0.5)
        reports = subprocess.run(["timeout", "25", gpspipe, "-w", "-n", "40", "localhost:%d" % port],
                                 capture_output=True, text=True).stdout
        daemon.terminate()
        daemon.wait()
        errlog.close()
        proc.terminate()
        status = proc.wait(timeout=10)
        started = datetime.datetime.now(datetime.timezone.utc)
        tpvs = [json.loads(l) for l in reports.splitlines() if '"class":"TPV"' in l]
        tpvs = [t for t in tpvs if "time" in t and "lat" in t]
        times = [datetime.datetime.fromisoformat(t["time"].replace("Z", "+00:00")) for t in tpvs]
        minutes = [round((t["lat"] - 53) * 60, 3) for t in tpvs]
        indices = [int(round((m - 52.1) * 1000)) for m in minutes]
        # What gpsd says about its surroundings (no system bus, its first try
        # at opening the port) and the notice that a GGA came before any RMC
        # gave it a year (the log's own order) are not about the stream.
        surroundings = ("DBUS", "shmctl", "terminating signal", "exiting.", "device open of",
                        "device activation failed", "can't use GGA time until after ZDA or RMC has supplied a year")
        warnings = [l for l in open(os.path.join(work, "gpsd.err"))
                    if (":WARN:" in l or ":ERROR:" in l) and not any(s in l for s in surroundings)]
        print("gpsd: %d fixes, epochs %s, times %s .. %s" % (len(tpvs), indices,
                                                             times[0].time() if times else "-",
                                                             times[-1].time() if times else "-"))
        if status != 0:
            print("FAIL Korvane ended with status %d" % status)
            failures += 1
        if len(tpvs) < 8:
            print("FAIL too few fixes from gpsd: %s" % reports[-2000:])
            return failures + 1
        if any(abs((started - t).total_seconds()) > 30 for t in times):
            print("FAIL gpsd's times are not the current UTC time: %s" % [str(t) for t in times])
            failures += 1
        if any(b <= a for a, b in zip(times, times[1:])):
            print("FAIL gpsd's times do not rise: %s" % [str(t) for t in times])
            failures += 1
        if any(b != (a + 1) % 5 for a, b in zip(indices, indices[1:])) or 0 not in indices[1:]:
            print("FAIL the positions are not the log's, in order, across a wrap: %s" % indices)
            failures += 1
        if warnings:
            print("FAIL gpsd warned: %s" % warnings[:5])
            failures += 1
    return failures


if __name__ == "__main__":
    import faulthandler
    faulthandler.dump_traceback_later(50, exit=True)
    what = sys.argv[1]
    if what == "timing":
        failed = timing(sys.argv[2])
    elif what == "pause":
        failed = pause(sys.argv[2])
    else:
        failed = gpsd(*sys.argv[2:5])
    print("FAILED" if failed else "passed")
    sys.exit(1 if failed else 0)
