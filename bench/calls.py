"""The cost of a call to the Python package, as a script that solves grids by
the thousand pays it.

    PYTHONPATH=build/python python3 bench/calls.py SIDE [GRIDS] [--write FILE]
    PYTHONPATH=build/python python3 bench/calls.py --threads SIDE [GRIDS]
    PYTHONPATH=build/python python3 bench/calls.py --many SIDE [GRIDS]
    PYTHONPATH=build/python python3 bench/calls.py --counts SIDE

Makes GRIDS (default 1000, or 1 from 2000 cells a side) random grids of
SIDE x SIDE (cells blocked with probability 0.4, the same rule as
bench/calls.cpp), and times the fastest of three rounds:

- by default, kordavin.solve on each grid as a list of str, a uint8 array of
  cell codes, a bool array and a kordavin.Grid made before, per call:
      python 50: 1000 grids, list of str 4.6 us, uint8 array 4.8 us, bool array 4.7 us, Grid 3.1 us (checksum 51846)
  With --write FILE, the first grid is also written to FILE in the input
  file's format, for the kordavin program to solve the same grid.
- --threads: the grids solved 20 times over by one thread, then by four
  Python threads that share them out, in grids a second:
      threads 50: 1000 grids, 1 thread 210000/s, 4 threads 205000/s (0.98x)
- --many: a loop of kordavin.solve against kordavin.solve_many with 4
  threads and with the processors this process may use, in grids a second,
  for lists of str and for uint8 arrays:
      many 50: 10000 grids as list of str, loop 200000/s, solve_many 4 threads 430000/s (2.14x), ...
- --counts: kordavin.slide_counts against kordavin.solve on one grid:
      counts 10000: solve 0.251 s, slide_counts 0.402 s (1.60x)
"""

import os
import sys
import threading
import time

import numpy as np

import kordavin


def make_grids(side, count):
    rng = np.random.default_rng(1)
    codes = [(rng.random((side, side)) < 0.4).astype(np.uint8) for _ in range(count)]
    lists = [[(row + ord("0")).tobytes().decode("ascii") for row in a] for a in codes]
    return codes, lists


def best_of_three(work):
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def per_call(side, count, write):
    codes, lists = make_grids(side, count)
    if write is not None:
        with open(write, "wb") as f:
            f.write(b"%d %d\n" % (side, side))
            for row in codes[0]:
                f.write((row + ord("0")).tobytes() + b"\n")
    forms = {
        "list of str": lists,
        "uint8 array": codes,
        "bool array": [a.astype(bool) for a in codes],
        "Grid": [kordavin.Grid(a) for a in codes],
    }
    checksum = 0

    def run(grids):
        nonlocal checksum
        for g in grids:
            answer = kordavin.solve(g)
            checksum += -1 if answer is None else answer

    times = {name: best_of_three(lambda grids=grids: run(grids)) for name, grids in forms.items()}
    print(
        "python %d: %d grids, " % (side, count)
        + ", ".join("%s %.1f us" % (name, 1e6 * t / count) for name, t in times.items())
        + " (checksum %d)" % (checksum // 12)
    )


def threads(side, count):
    codes, _ = make_grids(side, count)
    # Each thread goes over its share 20 times, started before the clock and
    # let go at once by a barrier: a new thread waits up to the
    # interpreter's switch interval (5 ms) for the GIL, which is no cost of
    # the calls.
    rounds = 20

    def solve_all(grids, barrier=None):
        if barrier is not None:
            barrier.wait()
        for _ in range(rounds):
            for g in grids:
                kordavin.solve(g)

    one = best_of_three(lambda: solve_all(codes))

    def four():
        barrier = threading.Barrier(5)
        workers = [threading.Thread(target=solve_all, args=(codes[k::4], barrier)) for k in range(4)]
        for w in workers:
            w.start()
        barrier.wait()
        start = time.perf_counter()
        for w in workers:
            w.join()
        return time.perf_counter() - start

    many = min(four() for _ in range(3))
    print(
        "threads %d: %d grids, 1 thread %.0f/s, 4 threads %.0f/s (%.2fx)"
        % (side, count, rounds * count / one, rounds * count / many, one / many)
    )


def many(side, count):
    codes, lists = make_grids(side, count)
    usable = len(os.sched_getaffinity(0))
    for name, grids in (("list of str", lists), ("uint8 array", codes)):
        loop = best_of_three(lambda: [kordavin.solve(g) for g in grids])
        assert kordavin.solve_many(grids, threads=4) == [kordavin.solve(g) for g in grids]
        line = "many %d: %d grids as %s, loop %.0f/s" % (side, count, name, count / loop)
        for t in sorted({4, usable}, reverse=True):
            batch = best_of_three(lambda t=t: kordavin.solve_many(grids, threads=t))
            line += ", solve_many %d threads %.0f/s (%.2fx)" % (t, count / batch, loop / batch)
        print(line)


def counts(side):
    codes, _ = make_grids(side, 1)
    grid = kordavin.Grid(codes[0])
    solve = best_of_three(lambda: kordavin.solve(grid))
    count_map = best_of_three(lambda: kordavin.slide_counts(grid))
    print("counts %d: solve %.3f s, slide_counts %.3f s (%.2fx)" % (side, solve, count_map, count_map / solve))


def main():
    args = sys.argv[1:]
    write = None
    if "--write" in args:
        k = args.index("--write")
        write = args[k + 1] if k + 1 < len(args) else sys.exit("calls.py: --write needs a file")
        del args[k : k + 2]
    if "--release-from" in args:  # WIDE NARROW, for --threads: where calls let the GIL go
        k = args.index("--release-from")
        kordavin._kordavin._set_release_from(int(args[k + 1]), int(args[k + 2]))
        del args[k : k + 3]
    mode = args.pop(0) if args and args[0].startswith("--") else None
    if len(args) not in (1, 2):
        sys.exit(__doc__.split("\n\n")[1])
    side = int(args[0])
    count = int(args[1]) if len(args) > 1 else (1 if side >= 2000 else 1000)
    if mode is None:
        per_call(side, count, write)
    elif mode == "--threads":
        threads(side, count)
    elif mode == "--many":
        many(side, count)
    elif mode == "--counts":
        counts(side)
    else:
        sys.exit("calls.py: unknown mode " + mode)


if __name__ == "__main__":
    main()
