"""A port on 127.0.0.1 for Korvane to listen on or send to in a test.

A port the kernel hands out for bind(("127.0.0.1", 0)) lies in its ephemeral
range, from which every outgoing connection of the other tests running
beside this one also takes its local port: between the probe's close and
Korvane's bind another test's client may take it. A port below that range
is taken only by somebody naming it, and the probe's bind shows that nobody
holds it now.

As a program: python3 free_ports.py [tcp|udp] prints one."""
import random
import socket
import sys


def _ephemeral_start():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


def port(kind=socket.SOCK_STREAM):
    top = min(_ephemeral_start(), 32768)
    for _ in range(200):
        candidate = random.randrange(20000, top)
        with socket.socket(socket.AF_INET, kind) as probe:
            try:
                probe.bind(("127.0.0.1", candidate))
            except OSError:
                continue
            return candidate
    raise RuntimeError("no free port between 20000 and %d" % top)


if __name__ == "__main__":
    kind = socket.SOCK_DGRAM if sys.argv[1:] == ["udp"] else socket.SOCK_STREAM
    print(port(kind))
