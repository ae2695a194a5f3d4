"""A way to the ordered board for the end-to-end tests that play a whole game.

solve(cells) takes the board as a dict {(column, row): value}, columns and rows from 1, the blank
as 16, and returns the cells to press, one slide of one tile each, as (column, row) pairs. It is a
weighted A* search (the Manhattan distance counted thrice): short enough ways, found quickly.

Run as a program, `solver.py V1 ... V16` takes the board row by row (16 for the blank) and prints
the cells to press, one "column row" line each.
"""

import heapq
import sys

SIDE = 4


def solve(cells):
    goal = {v: ((v - 1) % SIDE, (v - 1) // SIDE) for v in range(1, 16)}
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
    raise RuntimeError("no way to the ordered board")


if __name__ == "__main__":
    values = [int(v) for v in sys.argv[1:]]
    if sorted(values) != list(range(1, 17)):
        sys.exit("usage: solver.py V1 ... V16 (the board row by row, 16 for the blank)")
    for column, row in solve({(i % SIDE + 1, i // SIDE + 1): v for i, v in enumerate(values)}):
        print(column, row)
