"""python3-nmea2 (pynmea2) parses every sentence of both dialects with its
checksum checked, every sentence type Korvane can send, marked simulated and
not, with the talkers consumers expect; what it decodes must be what the
command line set. Usage: decode_dialects_with_pynmea2.py KORVANE (run with
Debian's python3)."""
import subprocess
import sys

import pynmea2

import free_ports

korvane = sys.argv[1]
failures = []
EVERY = "RMC,GGA,GSA,GSV,VTG,GLL,ZDA,GNS,HDT"
RANGES = {"GP": (1, 32), "GL": (65, 96), "GA": (1, 36), "GB": (1, 63)}
SIGNAL = {"GP": "1", "GL": "1", "GA": "7", "GB": "1"}
SYSTEM_OF_ID = {"1": "GP", "2": "GL", "3": "GA", "4": "GB"}


def sentences(*options):
    """The sentences of a headless run that sends to a TCP server nobody
    reads, taken from its echo."""
    port = free_ports.port()
    done = subprocess.run([korvane, "--headless", "--tcp", f"127.0.0.1:{port}", "--echo", "--interval", "20",
                           *options], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        return None, f"exit status {done.returncode}: {done.stderr.strip()}"
    return [l for l in done.stdout.splitlines() if l.startswith("$")], None


def check(name, dialect, satellites, talker=None, mark=False, sentence_list=EVERY, cycles=3):
    options = ["--count", str(cycles), "--dialect", dialect, "--sentences", sentence_list, "--satellites",
               str(satellites), "--course", "135", "--speed", "100", "--hdop", "1.5", "--altitude", "120"]
    if talker:
        options += ["--talker", talker]
    if mark:
        options.append("--mark-simulated")
    lines, error = sentences(*options)
    problems = []

    def expect(condition, what):
        if not condition:
            problems.append(what)

    if error:
        failures.append(f"{name}: {error}")
        print(f"FAIL {name}: {error}")
        return
    modern = dialect == "nmea-4.11"
    position_talker = talker or ("GN" if modern else "GP")
    fixed = satellites >= 3
    decoded = []
    for line in lines:
        try:
            decoded.append((pynmea2.parse(line, check=True), line))
        except pynmea2.ParseError as problem:
            problems.append(f"{line}: {problem}")
    kinds = [type(s).__name__ for s, _ in decoded]
    for kind in ("RMC", "GGA", "VTG", "GLL", "ZDA", "GNS", "HDT"):
        expect(kinds.count(kind) == cycles, f"{cycles} {kind}, got {kinds.count(kind)}")
    used_in_gsa = 0
    for s, line in decoded:
        kind = type(s).__name__
        if kind in ("RMC", "GGA", "VTG", "GLL", "ZDA", "GNS", "HDT"):
            expect(s.talker == position_talker, f"talker {position_talker}: {line}")
        if kind == "GGA":
            quality = ("8" if mark else ("2" if satellites > 10 else "1")) if fixed else "0"
            expect(s.gps_qual == int(quality), f"GGA quality {quality}: {line}")
            expect(int(s.num_sats) == satellites, f"GGA satellites: {line}")
            expect(float(s.horizontal_dil) == 1.5 and float(s.altitude) == 120, f"GGA HDOP, altitude: {line}")
        elif kind == "RMC":
            expect(abs(float(s.spd_over_grnd) - 100 / 1.852) <= 0.05, f"RMC knots: {line}")
            expect(float(s.true_course) == 135, f"RMC course: {line}")
            expect(s.status == ("A" if fixed else "V"), f"RMC status: {line}")
            mode = ("S" if mark else "D" if satellites > 10 else "A") if fixed else "N"
            expect(modern == (len(s.data) == 13), f"RMC fields: {line}")
            if modern:
                expect(s.data[11] == mode, f"RMC mode {mode}: {line}")
                expect(s.data[12] == ("S" if fixed else "V"), f"RMC navigational status: {line}")
        elif kind == "VTG":
            expect(float(s.true_track) == 135 and float(s.spd_over_grnd_kmph) == 100, f"VTG: {line}")
            expect(modern == (len(s.data) == 9), f"VTG mode field: {line}")
        elif kind == "GNS":
            expect(int(s.num_sats) == satellites and float(s.hdop) == 1.5, f"GNS: {line}")
            expect(len(s.mode_indicator) == (4 if modern else 1), f"GNS mode letters: {line}")
        elif kind == "ZDA":
            expect(s.day and s.month and s.year >= 2024 and not s.local_zone, f"ZDA date, no zone: {line}")
        elif kind == "HDT":
            expect(float(s.heading) == 135 and s.hdg_true == "T", f"HDT heading: {line}")
        elif kind == "GSV":
            expect(s.talker in (RANGES if modern else ("GP",)), f"GSV talker: {line}")
            expect(modern == (len(s.data) % 4 == 0), f"GSV signal ID field: {line}")
            if modern:
                expect(s.data[-1] == SIGNAL.get(s.talker), f"GSV signal ID: {line}")
            low, high = RANGES.get(s.talker, (0, 0))
            for k in range(1, 5):
                prn = getattr(s, f"sv_prn_num_{k}")
                if prn:
                    expect(low <= int(prn) <= high, f"satellite number {prn}: {line}")
        elif kind == "GSA":
            expect(s.talker == ("GN" if modern else "GP"), f"GSA talker: {line}")
            used = [getattr(s, f"sv_id{k:02d}") for k in range(1, 13) if getattr(s, f"sv_id{k:02d}")]
            used_in_gsa += len(used)
            if modern:
                expect(len(s.data) == 18 and s.data[17] in SYSTEM_OF_ID, f"GSA system ID: {line}")
            expect(float(s.hdop) == 1.5, f"GSA HDOP: {line}")
    expect(used_in_gsa == cycles * (satellites if fixed else 0), f"GSA used {used_in_gsa} in {cycles} cycles")
    for p in problems[:10]:
        failures.append(f"{name}: {p}")
    print(("ok   " if not problems else "FAIL ") + f"{name}: {len(decoded)} sentences decoded")


cases = [
    ("classic, every sentence", "classic", 6),
    ("classic, D-GPS, talker II, marked", "classic", 12, "II", True),
    ("nmea-4.11, every sentence", "nmea-4.11", 9),
    ("nmea-4.11, D-GPS, marked", "nmea-4.11", 11, None, True),
    ("nmea-4.11, talker GP", "nmea-4.11", 4, "GP"),
    ("nmea-4.11, no fix", "nmea-4.11", 2),
]
for case in cases:
    check(*case)

# Each dialect's own cycle too, as it is sent by default.
for dialect in ("classic", "nmea-4.11"):
    lines, error = sentences("--count", "2", "--dialect", dialect, "--satellites", "12")
    bad = []
    for line in lines or []:
        try:
            pynmea2.parse(line, check=True)
        except pynmea2.ParseError as problem:
            bad.append(f"{line}: {problem}")
    if error or bad or not lines:
        failures.append(f"{dialect} default cycle: {error or bad}")
    print(("ok   " if not (error or bad) else "FAIL ") + f"{dialect} default cycle: {len(lines or [])} sentences")

# An unknown dialect, sentence or talker: status 2, the option and every
# valid value named, nothing sent.
for option, value, valid in (("--dialect", "nmea-4.1", ["classic", "nmea-4.11"]),
                             ("--sentences", "RMC,XDR", EVERY.split(",")),
                             ("--talker", "XX", ["GP", "GN", "GL", "GA", "GB", "BD", "GQ", "GI", "II", "IN"])):
    refused = subprocess.run([korvane, "--headless", "--echo", option, value], capture_output=True, text=True,
                             timeout=30)
    said = refused.stderr
    if refused.returncode != 2 or option not in said or not all(v in said for v in valid) or refused.stdout:
        failures.append(f"{option} {value}: exit {refused.returncode}, {said.strip()}")
    print(("ok   " if refused.returncode == 2 else "FAIL ") + f"{option} {value}: {said.strip()}")

for f in failures:
    print("FAIL " + f)
sys.exit(1 if failures else 0)
