"""A second, independent decoder: python3-nmea2 (pynmea2) parses every
sentence of a simulated run with its checksum checked, and what it decodes
must be what the command line set: speed, course, position, satellites and
DOPs. Usage: decode_with_pynmea2.py KORVANE (run with Debian's python3)."""
import math
import re
import os
import subprocess
import sys
import tempfile
import threading
import time

import pynmea2

korvane = sys.argv[1]
failures = []


def run(*options):
    """Runs Korvane on a virtual port that a reader drains, as a consumer
    would: with nobody reading, the line falls behind and whole sentences are
    held back, which is not what this test is about."""
    with tempfile.TemporaryDirectory() as folder:
        link = os.path.join(folder, "gps0")
        korvane_run = subprocess.Popen([korvane, "--headless", f"--virtual={link}", "--echo", "--interval", "1000",
                                        *options], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        for _ in range(100):
            if os.path.islink(link) or korvane_run.poll() is not None:
                break
            time.sleep(0.05)
        reader = None
        if os.path.islink(link):
            port = os.open(link, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)

            def drain():
                while korvane_run.poll() is None:
                    try:
                        os.read(port, 4096)
                    except BlockingIOError:
                        time.sleep(0.01)
                    except OSError:
                        return
            reader = threading.Thread(target=drain, daemon=True)
            reader.start()
        # Each echoed line with the moment it arrived: how much time really
        # passed between two fixes, which a loaded machine stretches.
        arrivals = []

        def echoed():
            for line in korvane_run.stdout:
                arrivals.append((time.monotonic(), line.rstrip("\n")))
        echo_reader = threading.Thread(target=echoed, daemon=True)
        echo_reader.start()
        korvane_run.wait(timeout=60)
        echo_reader.join(timeout=5)
        err = korvane_run.stderr.read()
        if reader:
            reader.join(timeout=5)
            os.close(port)
        done = subprocess.CompletedProcess(korvane_run.args, korvane_run.returncode,
                                           "".join(line + "\n" for _, line in arrivals), err)
        done.arrivals = arrivals
        return done


LATITUDE = re.compile(r"^\d{4}\.\d{4}$")
LONGITUDE = re.compile(r"^\d{5}\.\d{4}$")


def expect_full_form(lines, expect):
    """Every position field of a GGA or RMC is ddmm.mmmm or dddmm.mmmm."""
    for line in lines:
        fields = line.split("*")[0].split(",")
        at = {"$GPGGA": 2, "$GPRMC": 3}.get(fields[0])
        if at is not None:
            expect(LATITUDE.match(fields[at]) and LONGITUDE.match(fields[at + 2]), f"position form: {line}")


def great_circle_km(a, b):
    """Haversine on the sphere whose degree of latitude the simulation uses."""
    radius = 111.325 * 180 / math.pi
    (lat1, lon1), (lat2, lon2) = [(math.radians(p[0]), math.radians(p[1])) for p in (a, b)]
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * radius * math.asin(math.sqrt(min(1.0, h)))


def pole_pass(name, lat, lon, course, count):
    """At 250 km/h over a pole: every GGA and RMC is read with its checksum,
    the latitude never passes 90, the course turns round past the pole, and
    the track from fix to fix is speed x time within 2 %."""
    kmh = 250
    done = run("--count", str(count), "--lat", lat, "--lon", lon, "--course", str(course), "--speed", str(kmh),
               "--satellites", "6")
    problems = []

    def expect(condition, what):
        if not condition:
            problems.append(what)

    expect(done.returncode == 0, f"exit status {done.returncode}: {done.stderr}")
    lines = [l for l in done.stdout.splitlines() if l.startswith("$")]
    decoded = []
    for line in lines:
        try:
            decoded.append((pynmea2.parse(line, check=True), line))
        except pynmea2.ParseError as error:
            problems.append(f"{line}: {error}")
    kinds = [type(s).__name__ for s, _ in decoded]
    expect(all(kinds.count(k) == count for k in ("GGA", "RMC")), f"{count} whole cycles, got {kinds}")
    expect_full_form(lines, expect)
    arrived = {line: at for at, line in done.arrivals}
    fixes = []
    times = []
    courses = []
    for s, line in decoded:
        kind = type(s).__name__
        if kind in ("GGA", "RMC"):
            expect(abs(s.latitude) <= 90, f"latitude beyond the pole: {line}")
            expect(abs(s.longitude) <= 180, f"longitude beyond 180: {line}")
        if kind == "GGA":
            fixes.append((s.latitude, s.longitude))
            times.append(arrived[line])
        elif kind == "RMC":
            courses.append(float(s.true_course))
    path = sum(great_circle_km(a, b) for a, b in zip(fixes, fixes[1:]))
    # The time between the first and the last fix as it arrived here: a
    # loaded machine may stretch an interval, and the ship then goes further.
    span = times[-1] - times[0] if len(times) > 1 else 0
    expected = kmh / 3600 * span
    expect(span > 0 and abs(path - expected) <= 0.02 * expected, f"{path:.4f} km along the track, expected {expected:.4f}")
    turned = (course + 180) % 360 or 360
    expect(courses[:1] == [course] and courses[-1:] == [turned], f"course {course} turning to {turned}: {courses}")
    expect(len({round(f[1], 3) for f in fixes}) == 2, f"two meridians, one each side of the pole: {fixes}")
    for p in problems[:10]:
        failures.append(f"{name}: {p}")
    print(("ok   " if not problems else "FAIL ") + f"{name}: {len(decoded)} sentences decoded, "
          f"{path:.4f} km along the track in {span:.3f} s, expected {expected:.4f} km")


def check(name, count, lat, lon, course, kmh, satellites, hdop, altitude, typed_lat=None, typed_lon=None):
    done = run("--count", str(count), "--lat", typed_lat or lat, "--lon", typed_lon or lon, "--course", str(course),
               "--speed", str(kmh), "--satellites", str(satellites), "--hdop", str(hdop), "--altitude", str(altitude))
    problems = []

    def expect(condition, what):
        if not condition:
            problems.append(what)

    expect(done.returncode == 0, f"exit status {done.returncode}: {done.stderr}")
    lines = [l for l in done.stdout.splitlines() if l.startswith("$")]
    decoded = []
    for line in lines:
        try:
            decoded.append(pynmea2.parse(line, check=True))
        except pynmea2.ParseError as error:
            problems.append(f"{line}: {error}")
    kinds = [type(s).__name__ for s in decoded]
    expect(all(kinds.count(k) == count for k in ("GGA", "RMC", "GSA")), f"{count} whole cycles, got {kinds}")
    expect_full_form(lines, expect)

    knots = kmh / 1.852
    fixed = satellites >= 3
    start = (float(lat[1:3]) + float(lat[3:]) / 60) * (-1 if lat[0] == "S" else 1)
    start_lon = (float(lon[1:4]) + float(lon[4:]) / 60) * (-1 if lon[0] == "W" else 1)
    first_time = None
    arrived = {line: at for at, line in done.arrivals}
    in_view = set()
    for s, line in zip(decoded, lines):
        kind = type(s).__name__
        if kind == "VTG":
            expect(abs(float(s.spd_over_grnd_kts) - knots) <= 0.05, f"VTG knots: {line}")
            expect(float(s.spd_over_grnd_kmph) == kmh, f"VTG km/h: {line}")
            expect(float(s.true_track) == course, f"VTG course: {line}")
        elif kind == "RMC":
            expect(abs(float(s.spd_over_grnd) - knots) <= 0.05, f"RMC knots: {line}")
            expect(float(s.true_course) == course, f"RMC course: {line}")
            expect(s.status == ("A" if fixed else "V"), f"RMC status: {line}")
        elif kind == "GGA":
            expect(int(s.num_sats) == satellites, f"GGA satellites: {line}")
            expect(float(s.horizontal_dil) == hdop, f"GGA HDOP: {line}")
            expect(float(s.altitude) == altitude, f"GGA altitude: {line}")
            # The time between fixes as they arrived here, not their whole
            # seconds: a loaded machine stretches an interval, and a whole
            # second's text may be a second off what passed.
            t = arrived[line]
            first_time = t if first_time is None else first_time
            elapsed = t - first_time
            north = (s.latitude - start) * 111.325
            east = (s.longitude - start_lon) * 111.325 * math.cos(math.radians(start))
            travelled = math.hypot(north, east)
            expected = kmh / 3600 * elapsed
            # The elapsed time is when this reader got the lines, which a
            # busy machine may delay by a moment against when Korvane took
            # the fix: 0.3 s of travel on top of the 2 % and 5 m. Still far
            # below what a unit mistake gives (knots and km/h mixed up: 46 % or
            # 85 % off) or a fix off by one cycle (a whole second's travel: 10 m
            # at 36 km/h against 8 m allowed, 69 m at 250 km/h against 26 m
            # and 2 %).
            allowance = kmh / 3600 * 0.3
            expect(abs(travelled - expected) <= 0.02 * expected + 0.005 + allowance,
                   f"{travelled:.4f} km after {elapsed:.3f} s: {line}")
            if travelled > 0.15:
                bearing = math.degrees(math.atan2(east, north)) % 360
                expect(abs((bearing - course + 180) % 360 - 180) <= 0.5, f"bearing {bearing:.2f}: {line}")
        elif kind == "GSV":
            for k in range(1, 5):
                prn = getattr(s, f"sv_prn_num_{k}")
                if prn:
                    in_view.add(int(prn))
                    expect(0 <= int(getattr(s, f"elevation_deg_{k}")) <= 90, f"elevation: {line}")
                    expect(0 <= int(getattr(s, f"azimuth_{k}")) <= 359, f"azimuth: {line}")
            expect(int(s.num_sv_in_view) >= satellites, f"in view: {line}")
        elif kind == "GSA":
            used = [int(getattr(s, f"sv_id{k:02d}")) for k in range(1, 13) if getattr(s, f"sv_id{k:02d}")]
            expect(len(used) == (satellites if fixed else 0), f"GSA used: {line}")
            expect(set(used) <= in_view, f"GSA lists satellites not in view: {line}")
            in_view = set()
            pdop, h, vdop = float(s.pdop), float(s.hdop), float(s.vdop)
            expect(h == hdop, f"GSA HDOP: {line}")
            expect(pdop >= h and abs(pdop - math.hypot(h, vdop)) <= 0.051, f"GSA DOPs: {line}")
    for p in problems[:10]:
        failures.append(f"{name}: {p}")
    print(("ok   " if not problems else "FAIL ") + f"{name}: {len(decoded)} sentences decoded")


check("north-east", 4, "N5352.082", "E01043.120", 90, 36, 6, 0.5, 120)
check("south-west at 250 km/h", 4, "S3352.500", "W07012.250", 225, 250, 12, 1.5, -50)
check("typed with blanks and lower case", 3, "N4807.038", "W01131.000", 1, 10, 4, 1, 0, " n4807.038 ", "w01131.000 ")
check("no fix", 3, "N5352.082", "E01043.120", 360, 0, 2, 3.5, 0)
check("whole minutes", 3, "N5400.000", "E01043.120", 90, 36, 4, 0.5, 0)
check("whole minutes standing", 3, "S5400", "W01000", 90, 0, 4, 0.5, 0)
pole_pass("over the north pole", "N8959.900", "E01043.120", 360, 8)
pole_pass("over the south pole", "S8959.900", "W07012.250", 180, 8)

refused = run("--count", "1", "--lat", "N53,52")
if refused.returncode != 2 or "--lat" not in refused.stderr:
    failures.append(f"--lat N53,52: exit {refused.returncode}, {refused.stderr.strip()}")

for f in failures:
    print("FAIL " + f)
print(f"{8 - len({f.split(':')[0] for f in failures})} passed, {len({f.split(':')[0] for f in failures})} failed")
sys.exit(1 if failures else 0)
