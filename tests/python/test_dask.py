"""The Dask recipe, examples/python/dask_grids.py, run as a user runs it: a
LocalCluster of worker processes bound to 127.0.0.1, grids made on the
workers or read there from files, the answers in order against single
calls, and an error that names its grid. Skipped without Dask's
distributed (Debian: python3-distributed). Each run is bounded in time.
"""
import os
import subprocess
import sys

import pytest

import kordavin

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python", "dask_grids.py")
try:
    import distributed  # noqa: F401
    sys.path.insert(0, os.path.dirname(EXAMPLE))
    import dask_grids
except ImportError as e:
    pytest.skip("no Dask distributed (apt-get install python3-distributed): %s" % e, allow_module_level=True)


def run(*args):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [os.path.dirname(os.path.dirname(kordavin.__file__)), os.environ.get("PYTHONPATH", "")]))
    return subprocess.run([sys.executable, EXAMPLE, "--workers", "2", *args], capture_output=True, text=True,
                          timeout=180, env=env)


def test_random_grids_made_on_the_workers_answer_in_order():
    seed = 11
    done = run("--partitions", "7", "--random", "300", "30", "40", str(seed))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    want = [kordavin.solve(dask_grids.random_grid(seed + k, 30, 40)) for k in range(300)]
    assert lines == ["random %d %s" % (k, "NO SOLUTION" if a is None else a) for k, a in enumerate(want)], \
        "seed %d" % seed
    assert len(set(want)) > 1


def test_files_read_on_the_workers_and_an_error_names_its_file(tmp_path):
    rows = [["00000", "11110", "00000", "01111", "00000"], ["000", "111", "000"], ["00", "00"]]
    paths = []
    for k, grid in enumerate(rows * 4):
        path = tmp_path / ("grid-%d.in" % k)
        path.write_text("%d %d\n%s\n" % (len(grid), len(grid[0]), "\n".join(grid)))
        paths.append(str(path))
    done = run(*paths)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["%s %s" % (p, a) for p, a in zip(paths, ["2", "NO SOLUTION", "0"] * 4)]
    # A file that is no grid, among good ones: its name and the program's
    # message, exit status 1, nothing printed.
    bad = tmp_path / "bad.in"
    bad.write_text("3 3\n000\n")
    failed = run(paths[0], str(bad), paths[1])
    assert failed.returncode == 1 and failed.stdout == ""
    assert failed.stderr.strip().endswith("dask_grids.py: %s: expected 3 rows, found 1" % bad), failed.stderr


def test_a_grid_that_solve_many_refuses_is_named_by_the_recipe(monkeypatch):
    # The worker's side of it, without a cluster: solve_many's "grid K" (its
    # index in the partition) becomes the grid's own name.
    import numpy as np

    monkeypatch.setattr(dask_grids, "random_grid", lambda seed, m, n: np.full((m, n), 7 if seed == 12 else 0))
    with pytest.raises(kordavin.Error, match=r"^random 2: row 0, column 0 holds 7: a cell code is 0"):
        dask_grids.solve_partition([("random", k, 10 + k, 3, 3) for k in range(4)])
