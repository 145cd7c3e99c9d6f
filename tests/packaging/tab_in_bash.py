#!/usr/bin/env python3
"""Types "korvane --fi<TAB>" into an interactive bash on a pseudo-terminal
and expects the line to read "korvane --file" afterwards: the completion
as a person at a terminal gets it, not only as its function answers.

Usage: tab_in_bash.py COMPLETION_FILE"""
import os
import pty
import select
import sys
import time


def read_until(fd, wanted, seconds):
    seen = b""
    deadline = time.monotonic() + seconds
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            return seen, False
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                return seen, False
            if not chunk:
                return seen, False
            seen += chunk
    return seen, True


def main():
    completion = sys.argv[1]
    pid, fd = pty.fork()
    if pid == 0:
        env = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "HOME": "/nonexistent", "PS1": "ready> "}
        os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
    try:
        os.write(fd, f"source '{completion}'; PS1='ready> '\n".encode())
        read_until(fd, b"ready> ", 10)
        read_until(fd, b"ready> ", 2)  # the prompt after the source line
        os.write(fd, b"korvane --fi\t")
        seen, ok = read_until(fd, b"korvane --file", 10)
        os.write(fd, b"\x15exit\n")
    finally:
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass
    if not ok:
        print(f"FAIL --fi<TAB> in an interactive bash did not become --file; the terminal showed: {seen!r}")
        return 1
    print("tab: korvane --fi<TAB> became korvane --file")
    return 0


if __name__ == "__main__":
    sys.exit(main())
