"""The echoed sentences are whole cycles in order, each with a valid checksum."""
import sys

path, cycles = sys.argv[1], int(sys.argv[2])
lines = [l.rstrip("\n") for l in open(path)]
order = ["$GPVTG", "$GPGGA", "$GPRMC", "$GPGSV", "$GPGSA"] * cycles
problems = []
if len(lines) != len(order):
    problems.append(f"{len(lines)} sentences, expected {len(order)}")
for expected, line in zip(order, lines):
    body, _, given = line.partition("*")
    total = 0
    for c in body[1:]:
        total ^= ord(c)
    if not line.startswith(expected + ",") or given != f"{total:02X}":
        problems.append(f"{line!r}: expected {expected} with checksum {total:02X}")
for p in problems:
    print(f"FAIL echoed cycles: {p}")
sys.exit(1 if problems else 0)
