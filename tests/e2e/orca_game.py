"""Plays a whole game the way a blind player does: keys only, listening to Orca.

    orca_game.py SPOKEN_FILE OUTPUT_DIR

Run by orca_game.sh once Orca speaks and the game's window has the focus on "Start". Each key
goes through the X server (xdotool); after each key it waits until Orca has said what the key
should make it say (SPOKEN_FILE gets one line per utterance), and so learns the board as the
player would: "Start" says where the blank is, Tab to the board reads the blank's row, and the
arrow keys read the other rows. Then it presses a cell that cannot move (Orca must say no news),
and plays the solver's way to the ordered board, checking at every step the cell Orca names as
the cursor moves and the news of each slide, and at the end "Completed" with the time and the
same from Orca's status-bar command. Writes each step's spoken lines to OUTPUT_DIR/heard.txt
and the cursor's last cell to OUTPUT_DIR/cursor.txt.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from solver import solve  # noqa: E402

spoken_file, out = sys.argv[1], sys.argv[2]
WAIT_SECONDS = float(os.environ.get("WAIT_SECONDS", "30"))
BLANK = 16
CELL = re.compile(r"(\d+|blank), row (\d), column (\d)")
heard = open(os.path.join(out, "heard.txt"), "w")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def lines():
    with open(spoken_file) as f:
        return f.read().splitlines()


def press(what, *keys, expect):
    """Types KEYS and waits until what Orca says after them, joined into one text, matches the
    regular expression EXPECT; returns that text."""
    mark = len(lines())
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        said = " ".join(line.strip() for line in lines()[mark:])
        if re.search(expect, said):
            heard.write("%s: %s\n" % (what, said))
            heard.flush()
            return said
        if time.monotonic() > deadline:
            fail("%s: Orca never said /%s/; it said: %r" % (what, expect, said))
        time.sleep(0.02)


def name(board, c, r):
    v = board[(c, r)]
    return "%s, row %d, column %d" % ("blank" if v == BLANK else v, r, c)


def row_read(said, r, board):
    """Takes the cells of row R from a full row Orca read out."""
    for value, row, col in CELL.findall(said):
        if int(row) == r:
            board[(int(col), r)] = BLANK if value == "blank" else int(value)


def full_row(r):
    return "".join(r"(?=.*\b\w+, row %d, column %d\b)" % (r, c) for c in range(1, 5))


# "Start": the news says where the blank is.
said = press("Start", "Return", expect=r"Shuffled\. The blank is at row \d, column \d\.")
blank = tuple(int(n) for n in re.search(r"blank is at row (\d), column (\d)", said).groups()[::-1])

# Tab to the board: the cursor is on the blank, and Orca reads its row.
board = {}
said = press("Tab to the board", "Tab", expect=r"Board\..*" + full_row(blank[1]))
row_read(said, blank[1], board)
if board.get(blank) != BLANK:
    fail("the cursor did not start on the blank %s: %r" % (blank, said))
cursor = blank

# Up to the first row and down to the last: Orca reads each row it comes to.
def read_row(key, r):
    global cursor
    said = press("%s to row %d" % (key, r), key, expect=full_row(r))
    row_read(said, r, board)
    cursor = (cursor[0], r)


for r in range(cursor[1] - 1, 0, -1):
    read_row("Up", r)
for r in range(2, 5):
    read_row("Down", r)
if len(board) != 16 or sorted(board.values()) != list(range(1, 17)):
    fail("the board as Orca read it is not a board: %r" % board)


def move_cursor(to):
    """Arrow keys from the cursor to TO, each checked against the cell Orca names."""
    global cursor
    while cursor != to:
        c, r = cursor
        if c != to[0]:
            key, cursor = ("Right", (c + 1, r)) if to[0] > c else ("Left", (c - 1, r))
        else:
            key, cursor = ("Down", (c, r + 1)) if to[1] > r else ("Up", (c, r - 1))
        # Into another row Orca reads the whole row: all of it, before the next key.
        expect = re.escape(name(board, *cursor)) if cursor[1] == r else full_row(cursor[1])
        said = press(key, key, expect=expect)
        if name(board, *cursor) not in said:
            fail("%s: Orca did not name %r: %r" % (key, name(board, *cursor), said))


def blank_cell():
    return next(cell for cell, v in board.items() if v == BLANK)


# A press on a cell in neither the blank's row nor its column: no news. Orca's word for the
# next arrow key proves it has spoken all it was going to about the press.
bc, br = blank_cell()
stuck = (bc % 4 + 1, br % 4 + 1)
move_cursor(stuck)
mark = len(lines())
subprocess.run(["xdotool", "key", "Return"], check=True)
step = (stuck[0] % 4 + 1, stuck[1])
move_cursor(step)
after = " ".join(lines()[mark:])
heard.write("press on a cell that cannot move, then %s: %s\n" % ("Right" if step[0] > stuck[0] else "Left", after))
if "notification" in after or "slid" in after:
    fail("a press on a cell that cannot move brought news: %r" % after)


def slide(to):
    """The board after pressing TO, and the news that should tell of it."""
    bc, br = blank_cell()
    dc = (to[0] > bc) - (to[0] < bc)
    dr = (to[1] > br) - (to[1] < br)
    moved = []
    c, r = bc, br
    while (c, r) != to:
        c, r = c + dc, r + dr
        moved.append(board[(c, r)])
        board[(c - dc, r - dr)] = board[(c, r)]
    board[to] = BLANK
    way = "left" if dc > 0 else "right" if dc < 0 else "up" if dr > 0 else "down"
    names = [str(v) for v in moved]
    tiles = names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]
    return "%s slid %s." % (tiles, way)


# The solver's way, one tile a press; the last press completes the game.
path = solve(board)
heard.write("solving in %d presses\n" % len(path))
for i, cell in enumerate(path):
    move_cursor(cell)
    news = re.escape(slide(cell))
    if i == len(path) - 1:
        news += r" ?Completed\. Time: \d+:\d\d:\d\d"
    said = press("press %d of %d" % (i + 1, len(path)), "Return", expect="notification " + news)

time_said = re.search(r"Completed\. Time: (\d+:\d\d:\d\d)", said).group(1)
press("status-bar command", "Insert+KP_Enter", "Insert+KP_Enter",
      expect=r"Completed\. Time: %s" % re.escape(time_said))
with open(os.path.join(out, "cursor.txt"), "w") as f:
    f.write("%d %d\n" % cursor)
