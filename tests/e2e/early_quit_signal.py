#!/usr/bin/env python3
"""A quit signal in Korvane's first milliseconds ends it as Quit does.

SIGTERM is sent to `korvane --headless --virtual=LINK` at 0, 1, 2, 5 and
10 ms, five runs each, in two ways:

- held off: the signal is blocked across fork and exec (as a launcher may
  hold signals off) and sent at once after the start, so that it is always
  there before Korvane's handlers are; Korvane must take it once they are.
- caught: sent that long after Korvane has shown (in /proc/PID/status) that
  it catches SIGTERM, so that it lands somewhere in the start: the options,
  the application object, the virtual port and its link, or the loop.

Every run must end with status 0 and its link removed. Before the program's
own code runs (the dynamic loader mapping its libraries) no program can catch
a signal, so the first way stands for that time.

Usage: early_quit_signal.py KORVANE
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

DELAYS_MS = (0, 1, 2, 5, 10)
RUNS = 5


def catches_sigterm(pid):
    """Whether the process has a handler for SIGTERM (SigCgt, bit 15)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)) != 0
    except FileNotFoundError:
        pass
    return False


def run_once(korvane, folder, link, delay_ms, held_off):
    command = [korvane, "--headless", f"--virtual={link}"]
    quiet = dict(cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if held_off:
        previous = signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
        try:
            process = subprocess.Popen(command, **quiet)
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, previous)
    else:
        process = subprocess.Popen(command, **quiet)
        give_up = time.monotonic() + 10
        while not catches_sigterm(process.pid) and process.poll() is None and time.monotonic() < give_up:
            time.sleep(0.0002)
    time.sleep(delay_ms / 1000)
    process.send_signal(signal.SIGTERM)
    try:
        _, err = process.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        _, err = process.communicate()
        return "still running 20 s after SIGTERM"
    problems = []
    if process.returncode != 0:
        how = f"killed by signal {-process.returncode}" if process.returncode < 0 else f"status {process.returncode}"
        problems.append(how)
    if os.path.lexists(link):
        problems.append("the link was left behind")
        os.unlink(link)
    if problems and err:
        problems.append("said: " + err.decode(errors="replace").strip().replace("\n", " | "))
    return ", ".join(problems)


def main():
    korvane = os.path.realpath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for held_off in (True, False):
            way = "held off" if held_off else "caught"
            for delay_ms in DELAYS_MS:
                for run in range(RUNS):
                    link = os.path.join(folder, f"gps-{int(held_off)}-{delay_ms}-{run}")
                    problem = run_once(korvane, folder, link, delay_ms, held_off)
                    if problem:
                        failures += 1
                        print(f"FAIL {way}, SIGTERM at {delay_ms} ms, run {run}: {problem}")
                    if problem.startswith("still running"):
                        break  # each further run would wait as long
    print(f"{failures} runs failed" if failures else f"all {2 * len(DELAYS_MS) * RUNS} runs ended with status 0 and no link left")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
