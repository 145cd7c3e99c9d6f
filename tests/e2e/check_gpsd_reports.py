"""Checks gpsd's JSON reports (gpspipe -w) for one scenario of the end-to-end test."""
import datetime
import json
import sys

name, path = sys.argv[1], sys.argv[2]
reports = []
for line in open(path):
    if line.startswith("{"):
        reports.append(json.loads(line))
tpv = [r for r in reports if r.get("class") == "TPV"]
now = datetime.datetime.now(datetime.timezone.utc)
problems = []


def expect(condition, what):
    if not condition:
        problems.append(what)


if name == "fix":
    fixed = [t for t in tpv if t.get("mode") == 3 and "lat" in t and "time" in t]
    expect(len(fixed) >= 3, f"at least three 3D fixes, got {len(fixed)} of {len(tpv)} reports")
    for t in fixed:
        expect(abs(t["lat"] - 53.868033) < 0.01, f"latitude {t['lat']}")
        expect(abs(t["lon"] - 10.718667) < 0.02, f"longitude {t['lon']}")
        expect("speed" in t and abs(t["speed"] - 10.0) < 0.6, f"speed {t.get('speed')} m/s, expected 10")
        expect("track" in t and abs(t["track"] - 90.0) < 0.5, f"course {t.get('track')}, expected 90")
        expect(abs(t.get("altMSL", t.get("alt", 0)) - 120) < 0.5, f"altitude {t.get('altMSL')}")
        when = datetime.datetime.fromisoformat(t["time"].replace("Z", "+00:00"))
        expect(abs((when - now).total_seconds()) < 60, f"UTC time {t['time']} against {now.isoformat()}")
elif name == "nofix":
    expect(len(tpv) >= 3, f"at least three reports, got {len(tpv)}")
    for t in tpv:
        expect(t.get("mode", 0) <= 1, f"no fix expected on every report, got mode {t.get('mode')}")
elif name == "playback":
    placed = [t for t in tpv if "lat" in t]
    expect(len(placed) >= 2, f"positions from the log, got {len(placed)}")
    for t in placed:
        expect(47 < t["lat"] < 48.5 and -123 < t["lon"] < -122, f"Seattle position, got {t['lat']}, {t['lon']}")
else:
    problems.append(f"unknown scenario {name}")

for p in problems:
    print(f"FAIL {name}: {p}")
sys.exit(1 if problems else 0)
