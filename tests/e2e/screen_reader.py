"""Reads and plays the running game through the accessibility bus, as a screen reader would.

    screen_reader.py GAME_BINARY VERSION OUTPUT_DIR

Checks the window frame, the version line, the board table with its 16 cells (names, extents,
table position), the board's description before "Start", while playing and once completed, the
name and description changes the game announces, and a game played only through the cells'
"Press" actions: a move slides the tiles on screen, a press on a cell that cannot move changes
nothing. Prints the accessible tree of the opening, the shuffled and the completed board, and
ends the game with "End", which must end the process with status 0. The game is started here,
once the listener for the announcements is in place (the game learns of listeners as it starts).
"""

import atexit
import ctypes
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from solver import solve  # noqa: E402

game_binary = sys.argv[1]
version = sys.argv[2]
out = sys.argv[3]

SIDE = 4
PITCH = 100
SQUARE = 96


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


# Events arrive through GLib's main loop; pump it while waiting.
announced = []


def on_event(event):
    announced.append((event.type, event.source))


pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-name",
                                       "object:property-change:accessible-description")


def stop_game():
    if game.poll() is None:
        game.kill()
        game.wait()


def pump(seconds):
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(what, condition, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump(0.02)
        value = condition()
        if value:
            return value
    fail("timed out waiting for %s (announcements seen: %s)" % (what, [(t, str(s)) for t, s in announced]))


def find(root, role, name=None):
    for child in root:
        if child is None:
            continue
        if child.getRole() == role and (name is None or child.name == name):
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def the_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def dump(title, acc, depth=0):
    if depth == 0:
        print("--- " + title)
    line = "  " * depth + str(acc)
    if acc.description:
        line += "  description: " + acc.description
    if acc.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_FRAME):
        line += "  extents: %s" % (extents(acc),)
    print(line)
    for child in acc:
        dump(title, child, depth + 1)


# The listener is registered once the registry has answered a later call: it serves our calls in
# the order they were sent.
pyatspi.Registry.getDesktop(0).childCount
# The pointer stays off the window, so that the covers laid over it (Cover) cross no pointer.
subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
with open(os.path.join(out, "stderr.txt"), "w") as game_errors:
    game = subprocess.Popen([game_binary], stderr=game_errors,
                            env=dict(os.environ, SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb",
                                     QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
atexit.register(stop_game)
pid = game.pid
app = wait_for("the game on the accessibility bus", the_app, 30)
frame = wait_for("the window's frame", lambda: find(app, pyatspi.ROLE_FRAME, "Tilemoor"))
table = wait_for("the board table", lambda: find(frame, pyatspi.ROLE_TABLE))
panel = find(frame, pyatspi.ROLE_LABEL)
start = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Start")
end = find(frame, pyatspi.ROLE_PUSH_BUTTON, "End")
if panel is None or panel.name != "Tilemoor Ver " + version:
    fail("the version line reads %r" % (panel and panel.name))
if start is None or end is None:
    fail("Start or End is missing")

# The board: a 4 x 4 table of cells, each on its square of the window.
if table.childCount != SIDE * SIDE:
    fail("the board has %d cells" % table.childCount)
grid = table.queryTable()
if (grid.nRows, grid.nColumns) != (SIDE, SIDE):
    fail("the table is %d x %d" % (grid.nRows, grid.nColumns))
fx, fy, fw, fh = wait_for("the window's place", lambda: extents(frame)[2] == 396 and extents(frame))
for r in range(1, SIDE + 1):
    for c in range(1, SIDE + 1):
        cell = grid.getAccessibleAt(r - 1, c - 1)
        if cell.getRole() != pyatspi.ROLE_TABLE_CELL:
            fail("cell (%d, %d) is a %s" % (c, r, cell.getRoleName()))
        wanted = (fx + (c - 1) * PITCH, fy + (r - 1) * PITCH, SQUARE, SQUARE)
        if extents(cell) != wanted:
            fail("cell (%d, %d) lies at %s, not %s" % (c, r, extents(cell), wanted))
        if [cell.queryAction().getName(i) for i in range(cell.queryAction().nActions)] != ["Press"]:
            fail("cell (%d, %d) does not offer exactly Press" % (c, r))

NAME = re.compile(r"^(\d+|blank|\*), row (\d), column (\d)$")


def board():
    """The board as the cells name it: {(c, r): 1..15, 16 for the blank or the marker}."""
    cells = {}
    for r in range(1, SIDE + 1):
        for c in range(1, SIDE + 1):
            name = grid.getAccessibleAt(r - 1, c - 1).name
            m = NAME.match(name)
            if not m or (int(m.group(3)), int(m.group(2))) != (c, r):
                fail("cell (%d, %d) is named %r" % (c, r, name))
            cells[(c, r)] = 16 if m.group(1) in ("blank", "*") else int(m.group(1))
    if sorted(cells.values()) != list(range(1, 17)):
        fail("the cells do not hold 1 to 15 and a blank: %s" % cells)
    return cells


def names():
    return [grid.getAccessibleAt(i // SIDE, i % SIDE).name for i in range(SIDE * SIDE)]


def blank_of(cells):
    return next(cell for cell, v in cells.items() if v == 16)


def press(c, r):
    grid.getAccessibleAt(r - 1, c - 1).queryAction().doAction(0)


class Cover:
    """A window of a colour the game never shows, laid over the game's window and taken away again.
    The game must paint again what it uncovers, and paints whatever else it still had to draw in
    the same pass (Qt draws pending updates before it shows an exposed area); the X server leaves
    the colour there until then, the window having no background of its own."""

    COLOUR = "#13579B"

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                                 ctypes.c_ulong]
        for name in ("XMapRaised", "XDestroyWindow"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            fail("cannot open the display")

    def lay_over(self, x, y, width, height):
        window = self.x11.XCreateSimpleWindow(self.display, self.x11.XDefaultRootWindow(self.display), x, y,
                                              width, height, 0, 0, int(self.COLOUR[1:], 16))
        self.x11.XMapRaised(self.display, window)  # the server paints it as it maps it
        self.x11.XSync(self.display, 0)
        self.x11.XDestroyWindow(self.display, window)
        self.x11.XSync(self.display, 0)


cover = Cover()
shot_number = 0


def covered(path):
    """Whether any pixel of the picture at `path` still has the cover's colour."""
    result = subprocess.run(["convert", path, "-fill", "black", "+opaque", Cover.COLOUR, "-format", "%[max]", "info:"],
                            check=True, capture_output=True, text=True)
    return float(result.stdout) != 0


def screenshot():
    """The board with everything the game has drawn so far: the game's window is covered and
    uncovered, and the shot taken once the game has painted it all again."""
    global shot_number
    shot_number += 1
    path = "%s/shot%02d.png" % (out, shot_number)
    cover.lay_over(fx, fy, fw, fh)

    def painted_again():
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (fw, fh, fx, fy), "+repage", path],
                       check=True)
        return not covered(path)

    wait_for("the game to paint its uncovered window", painted_again)
    subprocess.run(["mogrify", "-crop", "396x396+0+0", "+repage", path], check=True)
    return path


def ink(path, c, r):
    """The brightest channel inside cell (c, r)'s square (0: all black, the blank)."""
    crop = "90x90+%d+%d" % ((c - 1) * PITCH + 3, (r - 1) * PITCH + 3)
    result = subprocess.run(["convert", path, "-crop", crop, "+repage", "-format", "%[max]", "info:"],
                            check=True, capture_output=True, text=True)
    return int(float(result.stdout))


def same_picture(a, b):
    return subprocess.run(["cmp", "-s", a, b]).returncode == 0 or subprocess.run(
        ["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True).stderr.strip() == "0"


def presses_nothing(c, r, why):
    before_names, before_description = names(), table.description
    before = screenshot()
    press(c, r)  # returns once the game has handled the press; screenshot() waits for its drawing
    if names() != before_names or table.description != before_description:
        fail("pressing (%d, %d) %s changed the board" % (c, r, why))
    if not same_picture(before, screenshot()):
        fail("pressing (%d, %d) %s changed the picture" % (c, r, why))


# The opening: the ordered board, not started, and a press changes nothing.
opening = board()
if opening != {(c, r): (r - 1) * SIDE + c for c in range(1, 5) for r in range(1, 5)}:
    fail("the opening board is not in row order: %s" % opening)
if names()[15] != "blank, row 4, column 4":
    fail("the opening blank is named %r" % names()[15])
if not table.description.startswith("Not started"):
    fail("the opening board is described as %r" % table.description)
dump("opening", frame)
presses_nothing(4, 3, "before Start")

# "Start": the cells name the shuffled board and the description says the game is on.
announced.clear()
start.queryAction().doAction(0)
wait_for("the shuffled board", lambda: table.description.startswith("Playing"))
shuffled = board()
if shuffled == opening:
    fail("Start did not shuffle the board")
dump("shuffled", frame)
wait_for("Start's announcements", lambda: any(t.endswith("accessible-description") for t, _ in announced))

# A cell in neither the blank's row nor its column cannot move.
bc, br = blank_of(shuffled)
presses_nothing(bc % SIDE + 1, br % SIDE + 1, "off the blank's row and column")
presses_nothing(bc, br, "on the blank")


def slide(cells, c, r):
    """The board after pressing (c, r) in the blank's row or column."""
    bc, br = blank_of(cells)
    moved = dict(cells)
    dc, dr = (c > bc) - (c < bc), (r > br) - (r < br)
    x, y = bc, br
    while (x, y) != (c, r):
        moved[(x, y)] = cells[(x + dc, y + dr)]
        x, y = x + dc, y + dr
    moved[(c, r)] = 16
    return moved


# A move through the cell farthest from the blank in its row: every tile between slides.
before = screenshot()
far = 1 if bc > 2 else SIDE
announced.clear()
press(far, br)
expected = slide(shuffled, far, br)
wait_for("the slide", lambda: board() == expected)
after = screenshot()
for c in range(min(far, bc), max(far, bc) + 1):
    if (ink(after, c, br) == 0) != (expected[(c, br)] == 16):
        fail("on screen, cell (%d, %d) does not show the slid board" % (c, br))
if ink(before, bc, br) != 0 or ink(after, far, br) != 0:
    fail("the blank did not move on screen")
changed = {"%d, row %d, column %d" % (expected[(c, br)], br, c) if expected[(c, br)] != 16 else
           "blank, row %d, column %d" % (br, c) for c in range(min(far, bc), max(far, bc) + 1)}
wait_for("the moved cells' announcements",
         lambda: changed <= {s.name for t, s in announced if t.endswith("accessible-name")})


# Completing the game through the cells: one press per step of the solver's way.
path = solve(expected)
print("solving in %d presses" % len(path))
cells = expected
for step, (c, r) in enumerate(path):
    press(c, r)
    cells = slide(cells, c, r)
    if step < len(path) - 1:
        wait_for("move %d" % (step + 1), lambda: board() == cells)

# The completed board: the marker on the blank, the time as the celebration shows it.
state = wait_for("the completed board", lambda: table.description.startswith("Completed") and table.description)
if not re.fullmatch(r"Completed\. Time: \d+:\d\d:\d\d", state):
    fail("the completed board is described as %r" % state)
if names()[15] != "*, row 4, column 4":
    fail("the completed blank is named %r" % names()[15])
dump("completed", frame)
if table.getState().contains(pyatspi.STATE_SENSITIVE):
    fail("the completed board still takes presses")
presses_nothing(4, 3, "on the completed board")

try:
    end.queryAction().doAction(0)
except Exception:  # the game may be gone before it answers
    pass
try:
    status = game.wait(timeout=30)
except subprocess.TimeoutExpired:
    fail("End did not end the game")
if status != 0:
    fail("the game exited with status %d" % status)
print("PASS: the board read and played through the accessibility bus")
