#!/usr/bin/env python3
"""Start-up time, idle memory and idle CPU of the game beside a minimal Qt Widgets window.

Usage: measure_startup.py GAME MINIMAL [--runs N] [--sound none|system] [--platform x11|wayland]

Runs both programs in turn (interleaved, so drift in the machine hits both alike) on a private
Xvfb display, or with --platform wayland natively under a private weston (headless, pixman); the game plays into a scratch file, at the pace of a device (TILEMOOR_AUDIO=file:...,
the silent output's twin, but one that can be seen opened and closed) unless --sound system,
which leaves its audio to the environment (run under tests/e2e/pulse.sh for a private sound
server, or with PULSE_SERVER pointing nowhere for none). For each run it records:
  - start-up: from starting the binary to its window being mapped and showing its picture
    (a board-background pixel, $555555, in the window), polled with xdotool and import; on
    Wayland, to the program's first commit of a painted buffer to its surface, as the client side
    of the Wayland connection logs it (WAYLAND_DEBUG=client), read as it comes;
  - idle memory: resident set size, proportional set size and private dirty memory once the
    program is idle: painted, and the game has played its opening cue and let its audio output
    go again (the scratch file, or its connection to the sound server as the server lists it,
    opened and closed again; with no server that answers there is nothing to wait for); and the
    shared libraries mapped then;
  - idle CPU: user + system time used over the following idle seconds (no timers => ~0).
Prints the medians and the game/minimal ratios.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from private_xvfb import start_xvfb  # noqa: E402

BOARD_GREY = "#555555"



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


def memory_kib(pid):
    """Resident, proportional and private dirty memory, in KiB."""
    totals = {"Rss": 0, "Pss": 0, "Private_Dirty": 0}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key = line.split(":")[0]
            if key in totals:
                totals[key] = int(line.split()[1])
    return totals["Rss"], totals["Pss"], totals["Private_Dirty"]


def libraries(pid):
    with open(f"/proc/{pid}/maps") as f:
        return {os.path.basename(line.split()[-1]) for line in f if ".so" in line.split()[-1]}


SOUND = "none"


def wait_until(what, condition, seconds=30):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.02)


def sound_server_answers():
    return subprocess.run(["pactl", "info"], capture_output=True).returncode == 0


def connected_to_sound_server(pid):
    clients = subprocess.run(["pactl", "list", "clients"], capture_output=True, text=True).stdout
    return f'application.process.id = "{pid}"' in clients


def holds_file(pid, path):
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") == path:
                return True
        except OSError:  # closed meanwhile
            pass
    return False


def settle_sound(pid, cue_file):
    """Waits until the game has opened its audio output for the opening cue and let it go again."""
    if SOUND == "none":
        holds = lambda: holds_file(pid, cue_file)  # noqa: E731
    elif sound_server_answers():
        holds = lambda: connected_to_sound_server(pid)  # noqa: E731
    else:
        return
    wait_until("the audio output to be opened", holds)
    wait_until("the audio output to be let go", lambda: not holds())


def one_run(binary, display, idle_seconds, plays_sound=False, attempts=3):
    """One measured start; a start that could not reach the X server at all (Xvfb refuses a
    connection now and then while import holds it) is tried again."""
    for attempt in range(attempts):
        try:
            return measured_run(binary, display, idle_seconds, plays_sound)
        except ConnectionError:
            if attempt == attempts - 1:
                raise


def start_weston():
    """(process, environment) of a private headless weston that runs on shared-memory buffers."""
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    socket = "tilemoor-bench"
    weston = subprocess.Popen(["weston", f"--socket={socket}", "--use-pixman", "--width=800", "--height=600",
                               "--backend=headless-backend.so"],
                              env={**os.environ, "XDG_RUNTIME_DIR": runtime}, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    wait_until("weston's socket", lambda: os.path.exists(os.path.join(runtime, socket)))
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_SOCKET")}
    env.update({"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": socket, "QT_QPA_PLATFORM": "wayland"})
    return weston, env


class FirstBufferCommit:
    """Reads a Wayland client's WAYLAND_DEBUG log from `pipe` as it comes and notes the moment of
    its first commit of a surface after a buffer was attached to it: the first painted frame
    handed to the compositor. Keeps reading to the end, so that the client never blocks on it."""

    def __init__(self, pipe):
        self.at = None
        self.seen = threading.Event()
        self._thread = threading.Thread(target=self._read, args=(pipe,), daemon=True)
        self._thread.start()

    def _read(self, pipe):
        attached = set()
        for line in pipe:
            if self.at is None:
                found = re.search(r"-> (wl_surface@\d+)\.(attach\(wl_buffer@|commit\(\))", line)
                if found and found.group(2) != "commit()":
                    attached.add(found.group(1))
                elif found and found.group(1) in attached:
                    self.at = time.perf_counter()
                    self.seen.set()
        self.seen.set()


def x11_first_paint(binary, display, proc, begin, log):
    """When the window shows its picture: mapped, with the board's grey where it belongs."""
    window = None
    while window is None:
        time.sleep(0.005)  # leave the starting program the processor
        window = visible_window(display, proc.pid)
        if proc.poll() is not None:
            log.seek(0)
            raise ConnectionError(f"{binary} ended (status {proc.poll()}): {log.read()}")
        if time.perf_counter() - begin > 20:
            log.seek(0)
            raise RuntimeError(f"{binary}: no window on {display} (exit status {proc.poll()}): {log.read()}")
    while pixel(display, window, 98, 50) != BOARD_GREY:
        time.sleep(0.005)
        if time.perf_counter() - begin > 20:
            raise RuntimeError(f"{binary}: picture not painted")
    return time.perf_counter()


def wayland_first_paint(binary, proc):
    """When the program first committed a painted buffer, from its Wayland log on stderr."""
    first = FirstBufferCommit(proc.stderr)
    if not first.seen.wait(20) or first.at is None:
        raise RuntimeError(f"{binary}: no painted frame on weston (exit status {proc.poll()})")
    return first.at


def measured_run(binary, display, idle_seconds, plays_sound):
    if WAYLAND is not None:
        env = {**WAYLAND, "WAYLAND_DEBUG": "client"}
        log = subprocess.PIPE
    else:
        env = {**os.environ, "DISPLAY": display, "QT_QPA_PLATFORM": "xcb"}
        log = tempfile.TemporaryFile(mode="w+")
    scratch = tempfile.TemporaryDirectory()
    cue_file = os.path.join(scratch.name, "cues.raw")
    if SOUND == "none":
        env["TILEMOOR_AUDIO"] = f"file:{cue_file}"
    begin = time.perf_counter()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=log, text=True, errors="replace")
    try:
        if WAYLAND is not None:
            painted = wayland_first_paint(binary, proc)
        else:
            painted = x11_first_paint(binary, display, proc, begin, log)
        startup = painted - begin
        if plays_sound:
            settle_sound(proc.pid, cue_file)
        memory = memory_kib(proc.pid)
        libs = libraries(proc.pid)
        cpu_before = cpu_seconds(proc.pid)
        time.sleep(idle_seconds)
        idle_cpu = cpu_seconds(proc.pid) - cpu_before
        return startup, memory, idle_cpu, libs
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        scratch.cleanup()


WAYLAND = None  # the programs' environment under weston, with --platform wayland


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("minimal")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--idle", type=float, default=3.0)
    parser.add_argument("--sound", choices=["none", "system"], default="none")
    parser.add_argument("--platform", choices=["x11", "wayland"], default="x11")
    args = parser.parse_args()
    global SOUND, WAYLAND
    SOUND = args.sound

    if args.platform == "wayland":
        server, WAYLAND = start_weston()
        display = None
    else:
        server, display = start_xvfb()
    results = {"game": [], "minimal": []}
    try:
        one_run(args.minimal, display, 0.1)  # warm the file cache for both
        one_run(args.game, display, 0.1)
        for _ in range(args.runs):
            for name, binary in (("minimal", args.minimal), ("game", args.game)):
                results[name].append(one_run(binary, display, args.idle, plays_sound=name == "game"))
    finally:
        server.terminate()
        server.wait()

    medians = {}
    for name, runs in results.items():
        startup = statistics.median(r[0] for r in runs)
        rss, pss, dirty = (statistics.median(r[1][i] for r in runs) for i in range(3))
        cpu = statistics.median(r[2] for r in runs)
        medians[name] = (startup, rss, pss, dirty, cpu)
        print(f"{name:8s} first paint {startup * 1000:7.1f} ms   RSS {rss / 1024:6.1f} MiB   PSS {pss / 1024:6.1f} MiB   "
              f"private dirty {dirty / 1024:5.1f} MiB   idle CPU {cpu * 1000:5.1f} ms over {args.idle:.0f} s   "
              f"(median of {args.runs})")
    g, m = medians["game"], medians["minimal"]
    print(f"ratios   first paint {g[0] / m[0]:.2f}x (target <= 1.05)   RSS {g[1] / m[1]:.2f}x   PSS {g[2] / m[2]:.2f}x   "
          f"private dirty +{(g[3] - m[3]) / 1024:.2f} MiB (target <= 0.5)   idle CPU {g[4] * 1000:.1f} ms (target 0)")
    extra = sorted(results["game"][-1][3] - results["minimal"][-1][3])
    print(f"libraries the game maps beyond the minimal window ({len(extra)}): {' '.join(extra)}")


if __name__ == "__main__":
    sys.exit(main())
