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
# At whole minutes and over the poles gpsd must not warn about anything the
# stream says. What it says about its surroundings (no system bus, shared
# memory it may not remove, being stopped) is not about the stream, nor is
# the notice that the very first GGA of a session comes before any RMC gave
# it a year.
strict = name in ("wholeminute", "northpole", "southpole", "gnss")
surroundings = ("DBUS", "shmctl", "terminating signal", "exiting.",
                "can't use GGA time until after ZDA or RMC has supplied a year")
for line in (log if name != "playback" else []):
    if ":WARN:" not in line and ":ERROR:" not in line:
        continue
    if "GSV" in line or "GSA" in line or (strict and not any(s in line for s in surroundings)):
        problems.append(f"gpsd complains: {line.strip()}")


def fixes_at_the_start():
    """The 3D fixes, at least three, each at the simulation's start and altitude."""
    fixed = [t for t in tpv if t.get("mode") == 3 and "lat" in t and "time" in t]
    expect(len(fixed) >= 3, f"at least three 3D fixes, got {len(fixed)} of {len(tpv)} reports")
    for t in fixed:
        expect(abs(t["lat"] - 53.868033) < 0.01, f"latitude {t['lat']}")
        expect(abs(t["lon"] - 10.718667) < 0.02, f"longitude {t['lon']}")
        expect(abs(t.get("altMSL", t.get("alt", 0)) - 120) < 0.5, f"altitude {t.get('altMSL')}")
    return fixed


if name == "fix":
    fixed = fixes_at_the_start()
    for t in fixed:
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
elif name == "wholeminute":
    # Every report with a fix carries the position: a field without its
    # decimal point made gpsd drop it from most of them.
    fixed = [t for t in tpv if t.get("mode", 0) >= 2]
    expect(len(fixed) >= 10, f"at least ten fixes, got {len(fixed)} of {len(tpv)} reports")
    for t in fixed:
        expect("lat" in t and "lon" in t, f"latitude and longitude in every report, got {t}")
        if "lat" in t and "lon" in t:
            expect(abs(t["lat"] - 54) < 1e-7, f"latitude {t['lat']}, expected 54 exactly")
            expect(10 <= t["lon"] < 10.01, f"longitude {t['lon']}")
    expect_motion(fixed, 36, 90)
elif name in ("northpole", "southpole"):
    north = name == "northpole"
    sign = 1 if north else -1
    start_lon = 10 + 43.12 / 60 if north else -(70 + 12.25 / 60)
    beyond_lon = start_lon - 180 if start_lon > 0 else start_lon + 180
    fixed = [t for t in tpv if t.get("mode", 0) >= 2]
    expect(len(fixed) >= 10, f"at least ten fixes, got {len(fixed)} of {len(tpv)} reports")
    before, after = [], []
    for t in fixed:
        expect("lat" in t and "lon" in t, f"latitude and longitude in every report, got {t}")
        if "lat" not in t or "lon" not in t:
            continue
        expect(abs(t["lat"]) <= 90, f"latitude {t['lat']} beyond the pole")
        expect(t["lat"] * sign > 89.99, f"latitude {t['lat']} far from the pole")
        if abs(t["lon"] - start_lon) < 1e-6:
            before.append(t)
        elif abs(t["lon"] - beyond_lon) < 1e-6:
            after.append(t)
        else:
            problems.append(f"longitude {t['lon']}: neither {start_lon:.6f} nor {beyond_lon:.6f}")
    expect(before and after, f"reports on both sides of the pole: {len(before)} before, {len(after)} after")
    # The course turns round with the meridian: 360 north becomes 180, and
    # 180 south becomes 360. Reports from the GGA alone carry no track.
    for side, course in ((before, 360 if north else 180), (after, 180 if north else 360)):
        for t in side:
            if "track" in t:
                expect(abs((t["track"] - course + 180) % 360 - 180) < 0.01, f"track {t['track']}, expected {course}")
elif name == "gnss":
    fixed = fixes_at_the_start()
    expect_motion(fixed, 36, 90)
    # gpsd reports the sky after each system's GSV; the one after the last
    # lists all four: GPS (gnssid 0), GLONASS (6), Galileo (2), BeiDou (3).
    gnssid_of = lambda prn: 0 if prn <= 32 else 6 if 65 <= prn <= 96 else 2 if 301 <= prn <= 336 else \
        3 if 401 <= prn <= 463 else None
    whole = [s for s in sky if {x.get("gnssid") for x in s["satellites"]} == {0, 2, 3, 6}]
    expect(len(whole) >= 2, f"sky reports with all four systems, got {len(whole)} of {len(sky)}")
    # Nine in use: three of GPS, two of every other system, each system's
    # highest, which its GSV lists first.
    share = {0: 3, 6: 2, 2: 2, 3: 2}
    mismatches = []
    for s in whole:
        sats = s["satellites"]
        expect(s.get("nSat") == len(sats) == 16, f"nSat {s.get('nSat')} of {len(sats)} listed, expected 16")
        for x in sats:
            expect(x.get("gnssid") == gnssid_of(x["PRN"]), f"gnssid of {x}")
        in_use = set()
        for g, n in share.items():
            in_use |= {x["PRN"] for x in [x for x in sats if x.get("gnssid") == g][:n]}
        marked = {x["PRN"] for x in sats if x.get("used")}
        # gpsd reads every number up to 32 in a GNGSA as GPS, whatever the
        # system ID after the DOPs says: Galileo's and BeiDou's satellites in
        # use are then not marked, and a GPS satellite of the same number is.
        # A gpsd that reads the system ID marks the GGA's nine.
        as_gps = {p for p in in_use if p <= 32 or 65 <= p <= 96}
        as_gps |= {p % 100 for p in in_use if p > 300} & {x["PRN"] for x in sats if x["PRN"] <= 32}
        if marked != in_use and marked != as_gps:
            mismatches.append(f"satellites in use {sorted(marked)}, expected {sorted(in_use)}"
                              f" (or as gpsd reads a GNGSA, {sorted(as_gps)})")
        if marked == in_use:
            expect(s.get("uSat") == 9, f"uSat {s.get('uSat')}, expected the GGA's 9")
    # The used marks may lag one cycle when two satellites swap places.
    expect(len(mismatches) <= 1, f"{len(mismatches)} sky reports wrong, the first: {mismatches[:1]}")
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
