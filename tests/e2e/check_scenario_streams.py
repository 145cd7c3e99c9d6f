"""Checks what Korvane sent for an example scenario and what gpsd made of it.

    check_scenario_streams.py same ECHO GOLDEN
        the echo of a run is the golden wire transcript: the same pieces in
        the same order (the echo ends every piece with LF, the wire ends the
        sentences with CR LF and runs a cut one on into the next)
    check_scenario_streams.py seeds SCENARIO ECHO_A ECHO_B
        two seeds differ only in the sentences inside the scenario's fault
        windows
    check_scenario_streams.py gpsd NAME GOLDEN REPORTS GPSD_LOG
        gpsd's reports (gpspipe -w) and its log at -D 4 for the stream
"""
import datetime
import difflib
import functools
import json
import re
import sys
import tomllib

START = datetime.datetime(2026, 3, 1, 12, 0, 0, tzinfo=datetime.timezone.utc)
problems = []


def expect(condition, what):
    if not condition:
        problems.append(what)


def checksum_fits(sentence):
    m = re.fullmatch(r"\$([^*$]*)\*([0-9A-F]{2})", sentence)
    return bool(m) and functools.reduce(lambda a, c: a ^ ord(c), m.group(1), 0) == int(m.group(2), 16)


def seconds_of(hhmmss):
    return int(hhmmss[0:2]) * 3600 + int(hhmmss[2:4]) * 60 + int(hhmmss[4:6]) - 12 * 3600


def sentences(line):
    """The sentences of a line: each "$" starts one, also after a cut one ran on."""
    return re.findall(r"\$[^$]*", line)


def cycle_times(lines):
    """For each line, the scenario time of the last intact GGA or RMC at or before it."""
    times, now = [], 0
    for line in lines:
        for s in sentences(line):
            if checksum_fits(s) and s[3:6] in ("GGA", "RMC"):
                now = seconds_of(s.split(",")[1])
        times.append(now)
    return times


def windows(scenario):
    def secs(t):
        if isinstance(t, str):
            h, m, s = t.split(":")
            return int(h) * 3600 + int(m) * 60 + int(s)
        return t.hour * 3600 + t.minute * 60 + t.second
    with open(scenario, "rb") as f:
        return [(secs(w["from"]), secs(w["to"])) for w in tomllib.load(f).get("fault", [])]


def position(fields, at):
    lat = int(fields[at][:2]) + float(fields[at][2:]) / 60
    lon = int(fields[at + 2][:3]) + float(fields[at + 2][3:]) / 60
    return (-lat if fields[at + 1] == "S" else lat, -lon if fields[at + 3] == "W" else lon)


def held_runs(values, least):
    """The values held for at least `least` reports in a row, in order, each once per run."""
    runs, last, count = [], None, 0
    for v in values + [None]:
        if v == last:
            count += 1
            continue
        if last is not None and count >= least and (not runs or runs[-1] != last):
            runs.append(last)
        last, count = v, 1
    return runs


# What gpsd must report of each example: the fix mode over spans of scenario
# seconds, and the (satellites used, HDOP) of each event, held in turn.
EXPECTED = {
    "harbour-exit": {
        "modes": [((5, 59), 3), ((62, 79), 1), ((82, 160), 3)],
        "sky": [(8, 1.0), (0, 1.0), (5, 4.0), (9, 1.5)],
    },
    "degraded-sky": {
        # Times as the receiver's clock says them: it steps back a second at 105 s.
        # gpsd takes a cycle to follow the fix of the GSA.
        "modes": [((2, 59), 3), ((62, 89), 2), ((92, 118), 1), ((121, 148), 3)],
        "sky": [(10, 0.8), (6, 2.5), (3, 6.0), (0, 9.5), (12, 0.5)],
    },
    "faulty-stream": {"modes": [((2, 139), 3)], "sky": None},
}


def check_gpsd(name, golden, reports_path, log_path):
    lines = open(golden, "rb").read().decode("ascii").split("\r\n")
    intact = set()
    corrupted = 0
    for line in (s for l in lines for s in sentences(l)):
        if checksum_fits(line):
            f = line.split(",")
            if f[0][3:] == "GGA" and f[6] != "0":
                intact.add(position(f, 2))
            elif f[0][3:] == "RMC" and f[2] == "A":
                intact.add(position(f, 3))
        elif re.search(r"\*[0-9A-F]{2}$", line):
            corrupted += 1  # a whole sentence whose checksum does not fit
    reports = [json.loads(line) for line in open(reports_path) if line.startswith("{")]
    tpv = [r for r in reports if r.get("class") == "TPV" and "time" in r]
    expect(len(tpv) > 100, f"gpsd reported {len(tpv)} fixes with a time")

    # Every position gpsd reports is one an intact sentence carried.
    for t in tpv:
        if "lat" in t:
            expect(any(abs(t["lat"] - a) < 1e-7 and abs(t["lon"] - b) < 1e-7 for a, b in intact),
                   f"gpsd reports {t['lat']}, {t['lon']} at {t['time']}, which no intact sentence carried")

    expected = EXPECTED[name]
    for (first, last), mode in expected["modes"]:
        span = [t for t in tpv if first <= (datetime.datetime.fromisoformat(t["time"].replace("Z", "+00:00"))
                                            - START).total_seconds() <= last]
        expect(len(span) >= (last - first) // 2, f"{len(span)} reports from {first} s to {last} s")
        wrong = [(t["time"], t.get("mode")) for t in span if t.get("mode") != mode]
        expect(not wrong, f"mode {mode} from {first} s to {last} s, gpsd says {wrong[:5]}")
        if mode == 1:
            expect(all("lat" not in t for t in span), f"a position without a fix from {first} s to {last} s")

    if expected["sky"] is not None:
        sky = [(s.get("uSat"), s.get("hdop")) for s in reports if s.get("class") == "SKY" and "hdop" in s]
        expect(held_runs(sky, 3) == expected["sky"],
               f"satellites and HDOP held in turn {held_runs(sky, 3)}, expected {expected['sky']}")

    log = open(log_path, errors="replace").read().splitlines()
    surroundings = ("DBUS", "shmctl", "terminating signal", "exiting.",
                    "can't use GGA time until after ZDA or RMC has supplied a year")
    rejected = [l for l in log if "bad checksum in NMEA packet" in l]
    # A stream full of faults makes gpsd say what it makes of the cut, dropped
    # and doubled satellite messages; a clean one must not.
    if name == "faulty-stream":
        surroundings += ("GSV",)
    for l in log:
        if (":WARN:" in l or ":ERROR:" in l) and not any(s in l for s in surroundings) and l not in rejected:
            problems.append(f"gpsd complains: {l.strip()}")
    # gpsd counts each sentence whose checksum does not fit as rejected (a
    # garbled address may not even look like a sentence to it).
    expect(corrupted > 0 if name == "faulty-stream" else corrupted == 0, f"{corrupted} corrupted sentences sent")
    expect(len(rejected) <= corrupted and len(rejected) >= corrupted * 0.9,
           f"gpsd rejected {len(rejected)} sentences for their checksum, {corrupted} were sent corrupted")


mode = sys.argv[1]
if mode == "same":
    echo = open(sys.argv[2], "rb").read()
    wire = open(sys.argv[3], "rb").read()
    expect(echo.replace(b"\n", b"") == wire.replace(b"\r\n", b""), "the echo is not the golden transcript")
    expect(len(echo) > 10000, f"an echo of {len(echo)} bytes")
elif mode == "seeds":
    spans = windows(sys.argv[2])
    a = open(sys.argv[3]).read().splitlines()
    b = open(sys.argv[4]).read().splitlines()
    ta, tb = cycle_times(a), cycle_times(b)
    changed = 0
    for op, a1, a2, b1, b2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if op == "equal":
            continue
        changed += 1
        for t in ta[a1:a2 + 1] + tb[b1:b2 + 1]:
            expect(any(f <= t < w + 1 for f, w in spans), f"line {a1 + 1} differs at {t} s, outside the faults")
    expect(changed > 0 if spans else changed == 0, f"{changed} places differ between the seeds")
elif mode == "gpsd":
    check_gpsd(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
for p in problems[:20]:
    print("  " + p)
sys.exit(1 if problems else 0)
