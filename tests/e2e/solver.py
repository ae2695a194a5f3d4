"""A way to a solved board for the end-to-end tests that play a whole game.

solve(cells, goal) takes the board as a dict {(column, row): value}, columns and rows from 1, the
blank as 16, and returns the cells to press, one slide of one tile each, as (column, row) pairs,
that lead to the goal (one of GOALS, row by row; by default the row order). It is a weighted A*
search (the Manhattan distance counted thrice): short enough ways, found quickly.

Run as a program, `solver.py [--goal NAME] V1 ... V16` takes the board row by row (16 for the
blank) and prints the cells to press, one "column row" line each.
"""

import heapq
import sys

SIDE = 4

# The four arrangements the game counts as solved, row by row, 16 for the blank.
GOALS = {
    "row-order": list(range(1, 17)),
    "spiral": [1, 2, 3, 4, 12, 13, 14, 5, 11, 16, 15, 6, 10, 9, 8, 7],
    "diagonals": [7, 11, 14, 16, 4, 8, 12, 15, 2, 5, 9, 13, 1, 3, 6, 10],
    "reversed": list(range(16, 0, -1)),
}


def solve(cells, goal_values=GOALS["row-order"]):
    goal = {v: (i % SIDE, i // SIDE) for i, v in enumerate(goal_values) if v != 16}
    start_state = tuple(cells[(i % SIDE + 1, i // SIDE + 1)] for i in range(16))

    def h(state):
        total = 0
        for i, v in enumerate(state):
            if v != 16:
                gx, gy = goal[v]
                total += abs(i % SIDE - gx) + abs(i // SIDE - gy)
        return total

    frontier = [(3 * h(start_state), 0, start_state, start_state.index(16))]
    came = {start_state: None}
    while frontier:
        _, g, state, blank = heapq.heappop(frontier)
        if h(state) == 0:
            path = []
            while came[state] is not None:
                state, cell = came[state]
                path.append(cell)
            return path[::-1]
        for step in (-1, 1, -SIDE, SIDE):
            target = blank + step
            if target < 0 or target >= 16 or (abs(step) == 1 and target // SIDE != blank // SIDE):
                continue
            nxt = list(state)
            nxt[blank], nxt[target] = nxt[target], 16
            nxt = tuple(nxt)
            if nxt not in came:
                came[nxt] = (state, (target % SIDE + 1, target // SIDE + 1))
                heapq.heappush(frontier, (g + 1 + 3 * h(nxt), g + 1, nxt, target))
    raise RuntimeError("no way to the goal")


if __name__ == "__main__":
    args = sys.argv[1:]
    goal_name = "row-order"
    if args[:1] == ["--goal"]:
        goal_name, args = args[1], args[2:]
    values = [int(v) for v in args]
    if sorted(values) != list(range(1, 17)) or goal_name not in GOALS:
        sys.exit("usage: solver.py [--goal " + "|".join(GOALS) + "] V1 ... V16 (the board row by row, 16 for the blank)")
    for column, row in solve({(i % SIDE + 1, i // SIDE + 1): v for i, v in enumerate(values)}, GOALS[goal_name]):
        print(column, row)
