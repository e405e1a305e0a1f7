#!/usr/bin/env python3
"""dask_grids - solves many grids on a Dask cluster: each grid made or read
on a worker, a partition of grids solved there by kordavin.solve_many, the
answers gathered in the order of the grids.

    dask_grids.py [--scheduler ADDRESS] [--workers N] [--partitions P]
                  (--random COUNT ROWS COLUMNS [SEED] | FILE...)

--random makes COUNT random grids of ROWS x COLUMNS on the workers, with
NumPy (cells blocked with probability 0.4; grid K from the seed SEED + K,
default SEED 1, so that the same arguments make the same grids anywhere); FILE... reads each file on the
worker that solves it, with kordavin.load, so it must be at that path on
every worker (a shared file system). Without --scheduler the cluster is a
LocalCluster of N worker processes (default 4), bound to 127.0.0.1.

Prints one line a grid, in order: its name (the file, or "random K") and its
answer, the fewest slides minus one as kordavin.out says it, or NO
SOLUTION. A grid in error stops the run with one line naming that grid, exit
status 1; 2 on wrong arguments.

It pays where the grids are many and large enough, or more than one machine
holds or solves in time: each task carries a few milliseconds of Dask's own
cost, so on one machine kordavin.solve_many is faster for small grids
(docs/many-machines.md has the figures).
"""
import argparse
import re
import sys

import kordavin


def random_grid(seed, rows, columns):
    """Grid `seed`: cells blocked with probability 0.4, a bool array (NumPy)."""
    import numpy as np

    return np.random.default_rng(seed).random((rows, columns)) < 0.4


def solve_partition(tasks):
    """On a worker: each task ("random", k, seed, rows, columns) or ("file",
    path) made into its grid there, then the partition's grids solved by one
    solve_many. Returns [(name, answer)] in order; an error names its grid
    (kordavin.load's messages name the file)."""
    tasks = list(tasks)
    names = [("random %d" % t[1]) if t[0] == "random" else t[1] for t in tasks]
    grids = [random_grid(*t[2:]) if t[0] == "random" else kordavin.load(t[1]) for t in tasks]
    try:
        answers = kordavin.solve_many(grids, threads=1)  # a worker thread each
    except (kordavin.Error, TypeError) as e:
        # solve_many names the grid by its index in the partition.
        found = re.match(r"^grid (\d+): (.*)$", str(e))
        if not found:
            raise
        raise type(e)("%s: %s" % (names[int(found.group(1))], found.group(2))) from None
    return list(zip(names, answers))


def solve_on_cluster(client, tasks, partitions):
    """(name, answer) for each task, in order, solved on the client's cluster."""
    import dask.bag as db

    bag = db.from_sequence(tasks, npartitions=max(1, min(partitions, len(tasks))))
    return bag.map_partitions(solve_partition).compute(scheduler=client.get)


def main(argv):
    parser = argparse.ArgumentParser(prog="dask_grids.py", description="Solves many grids on a Dask cluster.")
    parser.add_argument("--scheduler", help="the address of a running Dask scheduler")
    parser.add_argument("--workers", type=int, default=4, help="worker processes of the local cluster")
    parser.add_argument("--partitions", type=int, default=0, help="partitions of grids (default: 4 a worker)")
    parser.add_argument("--random", nargs="+", type=int, metavar="N", help="COUNT ROWS COLUMNS [SEED]")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args(argv[1:])
    if bool(args.random) == bool(args.files) or (args.random and not 3 <= len(args.random) <= 4):
        parser.print_usage(sys.stderr)
        return 2
    if args.random:
        count, rows, columns, seed = (args.random + [1])[:4]
        tasks = [("random", k, seed + k, rows, columns) for k in range(count)]
    else:
        tasks = [("file", path) for path in args.files]

    from distributed import Client, LocalCluster

    if args.scheduler:
        client, cluster = Client(args.scheduler), None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, host="127.0.0.1",
                               dashboard_address=None, processes=True)
        client = Client(cluster)
    try:
        partitions = args.partitions or 4 * len(client.scheduler_info()["workers"])
        results = solve_on_cluster(client, tasks, partitions)
    except (kordavin.Error, TypeError) as e:
        print("dask_grids.py: %s" % e, file=sys.stderr)
        return 1
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    for name, answer in results:
        print(name, "NO SOLUTION" if answer is None else answer)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
