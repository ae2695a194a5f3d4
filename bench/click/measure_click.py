#!/usr/bin/env python3
"""Click-to-screen time of a move: from a synthetic click on a movable tile to the moment that
tile's pixels change on the X server's screen.

Usage: measure_click.py GAME [--server NAME] [--moves N] [--after-quiet N] [--quiet SECONDS] [--pace SECONDS]

The game runs on a private Xvfb whose screen is a file (-fbdir, XWD format), mapped here and
polled in a tight loop; clicks go in through the XTest extension (libXtst, through ctypes), so
no helper process starts between the click and the clock. Sound goes to a private sound server
with a null sink (tests/e2e/pulse.sh; the script runs itself under it), with no audio output
forced, as on a desktop: --server chooses it (pulse-norewinds, pulse, pipewire; all three, one
after the other, unless told).

After "Start" it plays a tile next to the blank back and forth:
  - steady play: N moves, one every --pace seconds (0.25 unless told);
  - after quiet: N moves, each after --quiet seconds (3.5 unless told) without any event.
With TILEMOOR_AUDIO=none in the environment the game plays silently: the same run without the
sound server tells what of the difference is the sound's. Prints the median and the maximum of
each, and the targets: the first move after quiet within
1 ms of steady play's median, every move under one 60 Hz frame (16.7 ms).
"""
import argparse
import ctypes
import mmap
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from private_xvfb import start_xvfb  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PULSE_SH = os.path.join(HERE, "..", "..", "tests", "e2e", "pulse.sh")
FRAME_MS = 1000.0 / 60.0
SERVERS = ["pulse-norewinds", "pulse", "pipewire"]
BOARD_GREY = (0x55, 0x55, 0x55)
START_BUTTON = (38, 408)  # in the window: "Start"
CELL_PITCH = 100
SQUARE = 96


class Screen:
    """Xvfb's screen 0 as its -fbdir file shows it: an XWD header, then the pixels."""

    def __init__(self, fbdir):
        with open(os.path.join(fbdir, "Xvfb_screen0"), "rb") as f:
            self.map = mmap.mmap(f.fileno(), 0, prot=mmap.PROT_READ)
        header = struct.unpack(">25I", self.map[:100])
        header_size, self.width, self.height = header[0], header[4], header[5]
        bits_per_pixel, self.stride, colours = header[11], header[12], header[19]
        if bits_per_pixel != 32:
            raise RuntimeError(f"expected a 32-bit screen, got {bits_per_pixel}")
        self.offset = header_size + colours * 12  # each colour map entry is 12 bytes

    def pixel(self, x, y):
        at = self.offset + y * self.stride + x * 4
        b, g, r = self.map[at], self.map[at + 1], self.map[at + 2]
        return r, g, b

    def band(self, left, top, width, height):
        """The bytes of a rectangle, row by row: compared, not decoded."""
        return b"".join(self.map[self.offset + y * self.stride + left * 4:
                                 self.offset + y * self.stride + (left + width) * 4]
                        for y in range(top, top + height))


class XTest:
    """Synthetic pointer input straight into the X server."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open {display}")

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def click(self):
        """Press and release the primary button; returns the time the release went out."""
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x11.XSync(self.display, 0)
        sent = time.perf_counter()
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XSync(self.display, 0)
        return sent

    def close(self):
        self.x11.XCloseDisplay(self.display)



def wait_until(what, condition, seconds=30):
    """Polls `condition` until it holds; only a hang takes `seconds`."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.01)


def window_origin(display, pid):
    env = {**os.environ, "DISPLAY": display}
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)], env=env,
                            capture_output=True, text=True, timeout=30).stdout.split()[-1]
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True,
                              text=True).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    return int(values["X"]), int(values["Y"])


class Board:
    def __init__(self, screen, origin):
        self.screen, self.origin = screen, origin

    def square(self, c, r):
        """The inside of cell (c, r)'s square, on the screen."""
        return (self.origin[0] + (c - 1) * CELL_PITCH + 2, self.origin[1] + (r - 1) * CELL_PITCH + 2,
                SQUARE - 4, SQUARE - 4)

    def is_blank(self, c, r):
        """Every pixel black (the fourth byte of each is unused)."""
        return not any(v for i, v in enumerate(self.screen.band(*self.square(c, r))) if i % 4 != 3)

    def blank(self):
        for r in range(1, 5):
            for c in range(1, 5):
                if self.is_blank(c, r):
                    return c, r
        raise RuntimeError("no blank cell on the screen")

    def blanks(self):
        return sum(self.is_blank(c, r) for r in range(1, 5) for c in range(1, 5))

    def area(self):
        """The whole board, on the screen."""
        return self.origin[0], self.origin[1], 4 * CELL_PITCH - 4, 4 * CELL_PITCH - 4

    def watched(self, c, r):
        """The lower half of the square: the number's ink shows there, the pointer does not."""
        left, top, width, height = self.square(c, r)
        return left, top + height // 2, width, height - height // 2

    def click_point(self, c, r):
        """Near the square's top-left corner: Xvfb draws the pointer into the screen, away from
        the watched half."""
        return self.origin[0] + (c - 1) * CELL_PITCH + 6, self.origin[1] + (r - 1) * CELL_PITCH + 6


def click_to_screen(xtest, screen, board, cell, limit=30.0):
    """Clicks the tile in `cell` and polls until its square changes; milliseconds."""
    xtest.move(*board.click_point(*cell))
    time.sleep(0.02)  # pacing, not waiting: a hand comes to rest on the tile a moment before it clicks
    before = screen.band(*board.watched(*cell))
    sent = xtest.click()
    while screen.band(*board.watched(*cell)) == before:
        if time.perf_counter() - sent > limit:
            raise RuntimeError(f"cell {cell} did not change within {limit} s")
    return (time.perf_counter() - sent) * 1000.0


def measure(args):
    fbdir = tempfile.mkdtemp(prefix="tilemoor-click.")
    xvfb, display = start_xvfb("-fbdir", fbdir)
    game = None
    try:
        env = {**os.environ, "DISPLAY": display, "QT_QPA_PLATFORM": "xcb"}
        game = subprocess.Popen([args.game], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        origin = window_origin(display, game.pid)
        screen = Screen(fbdir)
        board = Board(screen, origin)
        xtest = XTest(display)
        # The first paint: the board's grey in the gap right of the first square.
        wait_until("the first paint", lambda: screen.pixel(origin[0] + 98, origin[1] + 50) == BOARD_GREY)
        xtest.move(origin[0] + START_BUTTON[0], origin[1] + START_BUTTON[1])
        opening = screen.band(*board.area())
        xtest.click()
        # The shuffled board, whole: changed, with one blank square.
        wait_until("the shuffled board", lambda: screen.band(*board.area()) != opening and board.blanks() == 1)

        blank = board.blank()
        # A neighbour of the blank in its row; the two cells then trade places on every move.
        other = (blank[0] + 1 if blank[0] < 4 else blank[0] - 1, blank[1])
        cells = [other, blank]
        results = {"steady": [], "after quiet": []}
        for i in range(args.moves):
            results["steady"].append(click_to_screen(xtest, screen, board, cells[i % 2]))
            time.sleep(args.pace)
        offset = args.moves
        for i in range(args.after_quiet):
            time.sleep(args.quiet)
            results["after quiet"].append(click_to_screen(xtest, screen, board, cells[(offset + i) % 2]))
            time.sleep(args.pace)  # a second move in steady rhythm: back to where the next quiet starts
            results["steady"].append(click_to_screen(xtest, screen, board, cells[(offset + i + 1) % 2]))
            offset += 1
        xtest.close()
        return results
    finally:
        if game is not None:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()
        subprocess.run(["rm", "-rf", fbdir])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--moves", type=int, default=40)
    parser.add_argument("--after-quiet", type=int, default=8)
    parser.add_argument("--quiet", type=float, default=3.5)
    parser.add_argument("--pace", type=float, default=0.25)
    parser.add_argument("--server", choices=SERVERS)
    args = parser.parse_args()
    if not os.environ.get("PULSE_SERVER"):
        # Run again with a private sound server of each kind asked for, stopped afterwards
        # whatever happens.
        status = 0
        for server in [args.server] if args.server else SERVERS:
            print(f"--- {server}", flush=True)
            argv = sys.argv[1:]
            if not args.server:
                argv += ["--server", server]
            status |= subprocess.run(["bash", PULSE_SH, sys.executable, os.path.abspath(__file__), *argv],
                                     env={**os.environ, "TILEMOOR_TEST_SERVER": server}).returncode
        return status

    results = measure(args)
    for name, times in results.items():
        print(f"{name:12s} median {statistics.median(times):6.2f} ms   max {max(times):6.2f} ms   "
              f"({len(times)} moves)")
    steady, quiet = statistics.median(results["steady"]), statistics.median(results["after quiet"])
    worst = max(max(times) for times in results.values())
    print(f"targets      after quiet - steady {quiet - steady:+.2f} ms (target <= 1)   "
          f"slowest {worst:.2f} ms (target < {FRAME_MS:.1f})")


if __name__ == "__main__":
    sys.exit(main())
