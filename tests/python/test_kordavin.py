"""The Python module: its answers against the kordavin program on the
benchmark families and on random grids, every form a grid may take, the
errors a caller can cause, and two threads at once.

Run by ctest with PYTHONPATH at the built module, KORDAVIN_BINARY at the
program and KORDAVIN_GEN at the instance generator.
"""
import os
import random
import subprocess
import tempfile
import threading

import numpy as np
import pytest

import kordavin

BINARY = os.environ.get("KORDAVIN_BINARY")
GEN = os.environ.get("KORDAVIN_GEN")


def program_answer(text: bytes):
    """What the kordavin program writes for the instance `text`: an int, or None."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "kordavin07.in"), "wb") as f:
            f.write(text)
        subprocess.run([BINARY], cwd=folder, check=True)
        with open(os.path.join(folder, "kordavin.out")) as f:
            out = f.read().strip()
    return None if out == "NO SOLUTION" else int(out)


def random_rows(rng, m, n, blocked, hashed):
    rows = []
    for _ in range(m):
        row = ""
        for _ in range(n):
            x = rng.random()
            row += "1" if x < blocked else "#" if x < blocked + hashed else rng.choice("0000000a~")
        rows.append(row)
    return rows


def instance(rows):
    return ("%d %d\n" % (len(rows), len(rows[0])) + "\n".join(rows) + "\n").encode()


def as_array(rows):
    return np.frombuffer("".join(rows).encode("latin-1"), dtype=np.uint8).reshape(len(rows), len(rows[0]))


def test_every_form_of_grid_gives_the_programs_answer():
    seed = 11
    rng = random.Random(seed)
    for round_ in range(150):
        m, n = rng.randint(1, 9), rng.randint(1, 40)
        rows = random_rows(rng, m, n, 0.2 + 0.1 * (round_ % 4), 0.0 if round_ % 3 == 0 else 0.15)
        expected = program_answer(instance(rows))
        context = "seed %d round %d\n%s" % (seed, round_, "\n".join(rows))
        forms = [rows, tuple(rows), instance(rows), as_array(rows)]
        if "#" not in "".join(rows):
            forms.append(as_array(rows) == ord("1"))
        for grid in forms:
            assert kordavin.solve(grid) == expected, context
            assert kordavin.solve(grid, one_thread=True) == expected, context
        route = kordavin.route(rows)
        if expected is None:
            assert route is None, context
            continue
        assert len(route) == expected + 2, context
        assert route[0][0] == 0 and route[-1][0] == m - 1, context
        check = kordavin.check(rows, route)
        assert check and check.valid and check.slides == expected + 1, context


@pytest.mark.parametrize("family", ["maze", "comb", "zigzag", "vwalls", "rooms", "spiral", "vserpentine-hashes"])
def test_benchmark_families_give_the_programs_answer(family):
    text = subprocess.run([GEN, family, "300", "300", "1"], check=True, capture_output=True).stdout
    expected = program_answer(text)
    assert kordavin.solve(text) == expected
    lines = text.split(b"\n")
    rows = [line.decode("latin-1") for line in lines[1:301]]
    assert kordavin.solve(rows) == expected
    assert kordavin.solve(as_array(rows)) == expected
    route = kordavin.route(text)
    if expected is None:
        assert route is None
    else:
        assert kordavin.check(text, route).slides == expected + 1


def test_arrays_in_any_layout_and_non_ascii_rows():
    rows = ["0000", "1110", "0000", "0111"]
    array = as_array(rows)
    assert kordavin.solve(array) == 2
    assert kordavin.solve(np.asfortranarray(array)) == 2
    assert kordavin.solve(array[:, :]) == 2
    wide = np.zeros((4, 8), dtype=np.uint8)
    wide[:, ::2] = array
    assert kordavin.solve(wide[:, ::2]) == 2  # a strided view
    assert kordavin.solve(array == ord("1")) == 2
    # A character a cell, whatever its encoding: 'é' and '€' are open.
    assert kordavin.solve(["éééé", "111€", "0000", "0111"]) == 2
    assert kordavin.solve(["é€", "00"]) == kordavin.solve(["00", "00"])


def test_route_text_is_checked_as_kordavin_route_writes_it():
    rows = ["000", "010", "0#0"]
    assert kordavin.check(rows, "1\n0 2\n2 2\n").valid
    assert "is not in the first row" in kordavin.check(rows, [(1, 0), (2, 0)]).fault
    assert not kordavin.check(rows, [(0, 1), (2, 1)])  # onto '#'
    with pytest.raises(kordavin.Error, match=r"^route: line 3: "):
        kordavin.check(rows, "2\n0 0\nzero 1\n")


@pytest.mark.parametrize(
    "grid, message",
    [
        (b"", "bytes: expected the number of rows (a decimal integer), found end of file"),
        (b"2 x", "bytes: expected the number of columns (a decimal integer), found 'x'"),
        (b"3 2\n00\n00\n", "bytes: expected 3 rows, found 2"),
        (b"-1 3\n", "bytes: the grid size -1 x 3 is negative"),
    ],
)
def test_errors_are_the_programs_lines(grid, message):
    with pytest.raises(ValueError) as raised:
        kordavin.solve(grid)
    assert str(raised.value) == message
    assert isinstance(raised.value, kordavin.Error)


@pytest.mark.parametrize(
    "grid", [42, [0, 1], np.zeros(3, dtype=np.uint8), np.zeros((2, 2), dtype=np.int32), "0000"]
)
def test_other_objects_are_not_grids(grid):
    with pytest.raises(TypeError):
        kordavin.solve(grid)


def test_two_threads_at_once_give_the_same_answers():
    seed = 5
    rng = random.Random(seed)
    grids = [as_array(random_rows(rng, 60, 60, 0.45, 0.0)) for _ in range(30)]
    # and one large enough for a second search on a thread of its own
    noise = np.frombuffer(np.random.default_rng(seed).bytes(1200 * 1200), dtype=np.uint8).reshape(1200, 1200)
    grids.append(noise % 3 + ord("0"))
    alone = [kordavin.solve(g) for g in grids]
    results = {}

    def work(name, order):
        results[name] = {k: kordavin.solve(grids[k]) for k in order}

    threads = [
        threading.Thread(target=work, args=("up", range(len(grids)))),
        threading.Thread(target=work, args=("down", reversed(range(len(grids))))),
    ]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for name in ("up", "down"):
        assert [results[name][k] for k in range(len(grids))] == alone, "seed %d" % seed
