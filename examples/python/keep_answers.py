#!/usr/bin/env python3
"""keep_answers - makes random grids and keeps those whose answer is the one
asked for, as a setter of puzzles would: the kordavin module in a loop.

    keep_answers.py ROWS COLUMNS ANSWER [COUNT [SEED]]

Prints each grid kept in the input file's format, and on standard error how
many were tried. Grids are open with probability 0.6 a cell, blocked
otherwise, with now and then a '#'. Exit status 0 when COUNT grids were kept
within a million tries, 1 otherwise, 2 on wrong arguments.
"""
import random
import sys

import kordavin


def main(argv: list[str]) -> int:
    if not 4 <= len(argv) <= 6 or not all(a.isdigit() for a in argv[1:]):
        print("usage: keep_answers.py ROWS COLUMNS ANSWER [COUNT [SEED]]", file=sys.stderr)
        return 2
    rows, columns, answer = int(argv[1]), int(argv[2]), int(argv[3])
    count = int(argv[4]) if len(argv) > 4 else 1
    rng = random.Random(int(argv[5]) if len(argv) > 5 else 1)
    if rows < 1 or columns < 1 or count < 1:
        print("keep_answers.py: ROWS, COLUMNS and COUNT must be positive", file=sys.stderr)
        return 2
    kept = tried = 0
    while kept < count and tried < 1_000_000:
        tried += 1
        grid = ["".join("0" if (r := rng.random()) < 0.6 else "#" if r < 0.62 else "1" for _ in range(columns))
                for _ in range(rows)]
        if kordavin.solve(grid) == answer:  # None: NO SOLUTION
            print(f"{rows} {columns}", *grid, sep="\n")
            kept += 1
    print(f"kept {kept} of {tried} grids tried", file=sys.stderr)
    return 0 if kept == count else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
