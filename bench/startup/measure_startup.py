#!/usr/bin/env python3
"""Start-up time, idle memory and idle CPU of the game beside a minimal Qt Widgets window.

Usage: measure_startup.py GAME MINIMAL [--runs N]

Runs both programs in turn (interleaved, so drift in the machine hits both alike) on a private
Xvfb display, with the dummy audio driver. For each run it records:
  - start-up: from starting the binary to its window being mapped and showing its picture
    (a board-background pixel, $555555, in the window), polled with xdotool and import;
  - idle memory: resident set size once the window has been idle for a while (the opening cue
    has ended and the audio device has been let go, about 4 s after start-up);
  - idle CPU: user + system time used over the following idle seconds (no timers => ~0).
Prints the medians and the game/minimal ratios.
"""
import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

BOARD_GREY = "#555555"


def start_xvfb():
    """A private Xvfb on a random free display, once it takes connections."""
    for _ in range(20):
        display = f":{random.randrange(100, 900)}"
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                stderr=subprocess.DEVNULL)
        for _ in range(100):
            if xvfb.poll() is not None:
                break
            if subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0:
                return xvfb, display
            time.sleep(0.05)
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError("no Xvfb display could be started")


def visible_window(display, pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         env={**os.environ, "DISPLAY": display}, capture_output=True, text=True)
    ids = out.stdout.split()
    return ids[-1] if ids else None


def pixel(display, window, x, y):
    out = subprocess.run(["import", "-display", display, "-window", window, "-crop", f"1x1+{x}+{y}", "-depth", "8",
                          "txt:-"], capture_output=True, text=True)
    found = re.search(r"#[0-9A-Fa-f]{6}", out.stdout) if out.returncode == 0 else None
    return found.group(0).upper() if found else None


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def one_run(binary, display, idle_seconds, settle=4.0, attempts=3):
    """One measured start; a start that could not reach the X server at all (Xvfb refuses a
    connection now and then while import holds it) is tried again."""
    for attempt in range(attempts):
        try:
            return measured_run(binary, display, idle_seconds, settle)
        except ConnectionError:
            if attempt == attempts - 1:
                raise


def measured_run(binary, display, idle_seconds, settle):
    env = {**os.environ, "DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "SDL_AUDIODRIVER": "dummy"}
    begin = time.perf_counter()
    errors = tempfile.TemporaryFile(mode="w+")
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=errors)
    try:
        window = None
        while window is None:
            time.sleep(0.005)  # leave the starting program the processor
            window = visible_window(display, proc.pid)
            if proc.poll() is not None:
                errors.seek(0)
                raise ConnectionError(f"{binary} ended (status {proc.poll()}): {errors.read()}")
            if time.perf_counter() - begin > 20:
                errors.seek(0)
                raise RuntimeError(f"{binary}: no window on {display} (exit status {proc.poll()}): {errors.read()}")
        while pixel(display, window, 98, 50) != BOARD_GREY:
            time.sleep(0.005)
            if time.perf_counter() - begin > 20:
                raise RuntimeError(f"{binary}: picture not painted")
        startup = time.perf_counter() - begin
        time.sleep(max(0.0, settle - (time.perf_counter() - begin)))
        rss = rss_kib(proc.pid)
        cpu_before = cpu_seconds(proc.pid)
        time.sleep(idle_seconds)
        idle_cpu = cpu_seconds(proc.pid) - cpu_before
        return startup, rss, idle_cpu
    finally:
        proc.terminate()
        proc.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("minimal")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--idle", type=float, default=3.0)
    args = parser.parse_args()

    xvfb, display = start_xvfb()
    results = {"game": [], "minimal": []}
    try:
        one_run(args.minimal, display, 0.1, settle=0)  # warm the file cache for both
        one_run(args.game, display, 0.1, settle=0)
        for _ in range(args.runs):
            for name, binary in (("minimal", args.minimal), ("game", args.game)):
                results[name].append(one_run(binary, display, args.idle))
    finally:
        xvfb.terminate()
        xvfb.wait()

    medians = {}
    for name, runs in results.items():
        startup, rss, cpu = zip(*runs)
        medians[name] = (statistics.median(startup), statistics.median(rss), statistics.median(cpu))
        print(f"{name:8s} start-up {medians[name][0] * 1000:7.1f} ms   idle RSS {medians[name][1] / 1024:6.1f} MiB   "
              f"idle CPU {medians[name][2] * 1000:5.1f} ms over {args.idle:.0f} s   (median of {args.runs})")
    g, m = medians["game"], medians["minimal"]
    print(f"ratios   start-up {g[0] / m[0]:.2f}x (target <= 1.15)   idle RSS {g[1] / m[1]:.2f}x (target <= 1.2)   "
          f"idle CPU {g[2] * 1000:.1f} ms (target 0)")


if __name__ == "__main__":
    sys.exit(main())
