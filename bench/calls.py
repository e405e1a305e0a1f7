"""The cost of a call to the Python module, as a script that solves grids by
the thousand pays it.

    PYTHONPATH=build/python python3 bench/calls.py SIDE [GRIDS] [--write FILE]

Makes GRIDS (default 1000, or 1 from 2000 cells a side) random grids of
SIDE x SIDE (cells blocked with probability 0.4, the same rule as
bench/calls.cpp), each as a list of str and as a uint8 NumPy array, then
solves each in turn, three rounds, and prints the fastest round's time per
call in microseconds for each form:
    python 50: 1000 grids, list of str 15.2 us, uint8 array 11.0 us
With --write FILE, the first grid is also written to FILE in the input
file's format, for the kordavin program to solve the same grid.
"""
import sys
import time

import numpy as np

import kordavin


def main():
    args = sys.argv[1:]
    write = None
    if "--write" in args:
        k = args.index("--write")
        write = args[k + 1] if k + 1 < len(args) else sys.exit("calls.py: --write needs a file")
        del args[k : k + 2]
    if len(args) not in (1, 2):
        sys.exit("usage: calls.py SIDE [GRIDS] [--write FILE]")
    side = int(args[0])
    count = int(args[1]) if len(args) > 1 else (1 if side >= 2000 else 1000)
    rng = np.random.default_rng(1)
    arrays = [np.where(rng.random((side, side)) < 0.4, ord("1"), ord("0")).astype(np.uint8) for _ in range(count)]
    lists = [[row.tobytes().decode("ascii") for row in a] for a in arrays]
    if write is not None:
        with open(write, "wb") as f:
            f.write(b"%d %d\n" % (side, side))
            for row in arrays[0]:
                f.write(row.tobytes() + b"\n")
    best = {"list of str": float("inf"), "uint8 array": float("inf")}
    checksum = 0
    for _ in range(3):
        for name, grids in (("list of str", lists), ("uint8 array", arrays)):
            start = time.perf_counter()
            for g in grids:
                answer = kordavin.solve(g)
                checksum += -1 if answer is None else answer
            best[name] = min(best[name], time.perf_counter() - start)
    print(
        "python %d: %d grids, list of str %.1f us, uint8 array %.1f us (checksum %d)"
        % (side, count, 1e6 * best["list of str"] / count, 1e6 * best["uint8 array"] / count, checksum)
    )


if __name__ == "__main__":
    main()
