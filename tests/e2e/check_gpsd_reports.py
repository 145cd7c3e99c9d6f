"""Checks gpsd's JSON reports (gpspipe -w) and its debug log for one scenario
of the end-to-end test."""
import datetime
import json
import sys

name, path = sys.argv[1], sys.argv[2]
log = open(sys.argv[3], errors="replace").read().splitlines() if len(sys.argv) > 3 else []
reports = []
for line in open(path):
    if line.startswith("{"):
        reports.append(json.loads(line))
tpv = [r for r in reports if r.get("class") == "TPV"]
sky = [r for r in reports if r.get("class") == "SKY" and "satellites" in r]
now = datetime.datetime.now(datetime.timezone.utc)
problems = []
KNOTS_PER_MPS = 3600 / 1852


def expect(condition, what):
    if not condition:
        problems.append(what)


def expect_motion(fixed, kmh, course):
    # gpsd's first report of a session comes from the GGA alone.
    moving = [t for t in fixed if "speed" in t]
    expect(len(moving) >= 2, f"speed and track in at least two reports, got {len(moving)}")
    knots = kmh / 1.852
    for t in moving:
        expect(abs(t["speed"] * KNOTS_PER_MPS - knots) <= 0.1,
               f"speed {t['speed']} m/s, expected {knots:.3f} knots within 0.1")
        expect("track" in t and abs(t["track"] - course) < 0.01, f"track {t.get('track')}, expected {course}")


def expect_sky(used):
    # gpsd reports the sky at the end of the GSV messages, before the GSA of
    # the same cycle: the first report of a session knows no used satellites
    # and no DOPs yet. When two satellites swap places in the sky the used
    # marks lag one cycle, so one report may be off by that.
    known = [s for s in sky if "pdop" in s]
    expect(len(known) >= 2, f"satellite reports after a GSA, got {len(known)} of {len(sky)}")
    off = [s.get("uSat") for s in known if s.get("uSat") != used]
    expect(len(off) <= 1, f"uSat {off}, expected the GGA's {used}")
    for s in known:
        sats = s["satellites"]
        expect(s.get("nSat") == len(sats) and len(sats) >= used, f"nSat {s.get('nSat')} of {len(sats)} listed")
        prns = [x["PRN"] for x in sats]
        expect(len(set(prns)) == len(prns) and all(1 <= p <= 32 for p in prns), f"satellite numbers {prns}")
        for x in sats:
            expect(0 <= x.get("el", -1) <= 90 and 0 <= x.get("az", -1) <= 359, f"elevation/azimuth {x}")
            expect(x.get("ss", 0) <= 99, f"signal {x}")
        if used >= 4:
            expect(s.get("pdop", 0) >= s.get("hdop", 0) and s.get("vdop", 0) > 0,
                   f"pdop {s.get('pdop')} hdop {s.get('hdop')} vdop {s.get('vdop')}")


# gpsd warns about sentences it finds inconsistent, e.g. "GSV field 3 value
# of 28 != actual count 4". Only our own sentences count: a recorded log
# played back is the receiver's business, not ours.
for line in (log if name != "playback" else []):
    if (":WARN:" in line or ":ERROR:" in line) and ("GSV" in line or "GSA" in line):
        problems.append(f"gpsd complains: {line.strip()}")

if name == "fix":
    fixed = [t for t in tpv if t.get("mode") == 3 and "lat" in t and "time" in t]
    expect(len(fixed) >= 3, f"at least three 3D fixes, got {len(fixed)} of {len(tpv)} reports")
    for t in fixed:
        expect(abs(t["lat"] - 53.868033) < 0.01, f"latitude {t['lat']}")
        expect(abs(t["lon"] - 10.718667) < 0.02, f"longitude {t['lon']}")
        expect(abs(t.get("altMSL", t.get("alt", 0)) - 120) < 0.5, f"altitude {t.get('altMSL')}")
        when = datetime.datetime.fromisoformat(t["time"].replace("Z", "+00:00"))
        expect(abs((when - now).total_seconds()) < 60, f"UTC time {t['time']} against {now.isoformat()}")
    expect_motion(fixed, 36, 90)
    expect_sky(6)
elif name == "many":
    fixed = [t for t in tpv if t.get("mode") == 3 and "lat" in t]
    expect(len(fixed) >= 3, f"at least three 3D fixes, got {len(fixed)} of {len(tpv)} reports")
    for t in fixed:
        expect(abs(t["lat"] + 33.875) < 0.01 and abs(t["lon"] + 70.204) < 0.02, f"position {t['lat']}, {t['lon']}")
    expect_motion(fixed, 100, 225)
    expect_sky(12)
elif name == "nofix":
    expect(len(tpv) >= 3, f"at least three reports, got {len(tpv)}")
    for t in tpv:
        expect(t.get("mode", 0) <= 1, f"no fix expected on every report, got mode {t.get('mode')}")
    for s in sky:
        expect(s.get("uSat", 0) == 0, f"no satellite used without a fix, got uSat {s.get('uSat')}")
elif name == "playback":
    placed = [t for t in tpv if "lat" in t]
    expect(len(placed) >= 2, f"positions from the log, got {len(placed)}")
    for t in placed:
        expect(47 < t["lat"] < 48.5 and -123 < t["lon"] < -122, f"Seattle position, got {t['lat']}, {t['lon']}")
else:
    problems.append(f"unknown scenario {name}")

for p in problems[:20]:
    print(f"FAIL {name}: {p}")
sys.exit(1 if problems else 0)
