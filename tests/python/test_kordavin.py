"""The Python package: its answers against the kordavin program on random
grids and the benchmark families in every form a grid may take, the slide
counts against a plain wave search written here, batches against single
calls, the refusals and errors a caller can cause, the Grid class,
pickling, Ctrl-C, threads, the docs and the types.

Run by ctest with PYTHONPATH at the build's package, and by CI against the
package installed into fresh venvs, from outside the source tree: with
KORDAVIN_BINARY at the program and KORDAVIN_GEN at the instance generator
(the tests that need them are skipped without them).
"""

import doctest
import importlib.metadata
import inspect
import os
import pickle
import random
import re
import signal
import subprocess
import sys
import tempfile
import textwrap
import threading

import numpy as np
import pytest

import kordavin

BINARY = os.environ.get("KORDAVIN_BINARY")
GEN = os.environ.get("KORDAVIN_GEN")
needs_binary = pytest.mark.skipif(not BINARY, reason="KORDAVIN_BINARY is not set")
needs_gen = pytest.mark.skipif(not GEN, reason="KORDAVIN_GEN is not set")


def program_answer(text: bytes):
    """What the kordavin program writes for the instance `text`: an int, or None."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "kordavin07.in"), "wb") as f:
            f.write(text)
        subprocess.run([BINARY], cwd=folder, check=True)
        with open(os.path.join(folder, "kordavin.out")) as f:
            out = f.read().strip()
    return None if out == "NO SOLUTION" else int(out)


def generate(*args):
    return subprocess.run([GEN, *map(str, args)], check=True, capture_output=True).stdout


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


def codes_of(rows):
    """The rows as a uint8 array of cell codes: 0 open, 1 blocked, 2 '#'."""
    return np.array([[1 if c == "1" else 2 if c == "#" else 0 for c in row] for row in rows], dtype=np.uint8)


class MappingRows(list):
    """A list whose iterator makes each row anew ('.' read as '0') and drops it
    at the next step: a module that kept views into rows it no longer held
    read freed memory."""

    def __iter__(self):
        for row in list.__iter__(self):
            yield row.replace(".", "0")


def every_form(rows):
    """Each form of the same grid the package takes, by name."""
    codes = codes_of(rows)
    text = instance(rows)
    forms = {
        "list of str": rows,
        "tuple of str": tuple(rows),
        "generator of str": (r for r in rows),
        "list subclass making rows": MappingRows(r.replace("0", ".") for r in rows),
        "list of bytes": [r.encode("latin-1") for r in rows],
        "list of bytearray": [bytearray(r.encode("latin-1")) for r in rows],
        "list of memoryview": [memoryview(r.encode("latin-1")) for r in rows],
        "text as bytes": text,
        "text as str": text.decode("latin-1"),
        "text as bytearray": bytearray(text),
        "text as memoryview": memoryview(text),
        "uint8 codes": codes,
        "int64 codes": codes.astype(np.int64),
        "int8 codes": codes.astype(np.int8),
        "uint16 codes": codes.astype(np.uint16),
        "int16 codes": codes.astype(np.int16),
        "uint32 codes": codes.astype(np.uint32),
        "uint64 codes": codes.astype(np.uint64),
        "big-endian int32 codes": codes.astype(">i4"),
        "unaligned int32 codes": np.frombuffer(b"\0" + codes.astype("=i4").tobytes(), "=i4", offset=1).reshape(codes.shape),
        "Fortran-order codes": np.asfortranarray(codes),
        "strided view of codes": np.repeat(codes, 2, axis=1)[:, ::2],
        "list of lists of codes": codes.tolist(),
        "S1 characters": np.array([list(r.encode("latin-1")) for r in rows], dtype=np.uint8).view("S1"),
        "U1 characters": np.array([list(r) for r in rows], dtype="U1"),
        "1-D array of str rows": np.array(rows),
        "Grid": kordavin.Grid(rows),
    }
    if "#" not in "".join(rows):
        forms["bool"] = codes.astype(bool)
    return forms


@needs_binary
def test_every_form_of_grid_gives_the_programs_answer():
    seed = 11
    rng = random.Random(seed)
    for round_ in range(60):
        m, n = rng.randint(1, 9), rng.randint(1, 40)
        rows = random_rows(rng, m, n, 0.2 + 0.1 * (round_ % 4), 0.0 if round_ % 3 == 0 else 0.15)
        context = "seed %d round %d\n%s" % (seed, round_, "\n".join(rows))
        expected = program_answer(instance(rows))
        for name, grid in every_form(rows).items():
            assert kordavin.solve(grid) == expected, "%s, %s" % (name, context)
        assert kordavin.solve(rows, one_thread=True) == expected, context
        route = kordavin.route(rows)
        if expected is None:
            assert route is None, context
            continue
        assert len(route) == expected + 2, context
        assert route[0][0] == 0 and route[-1][0] == m - 1, context
        check = kordavin.check(rows, route)
        assert check and check.valid and check.slides == expected + 1, context


def test_zero_one_arrays_are_codes_not_characters():
    # A 0/1 uint8 array read as characters was all open: solve gave 0 where
    # the same grid as bool gave 7, and route went through blocked cells.
    seed = 30
    rng = np.random.default_rng(seed)
    for _ in range(20):
        g = (rng.random((30, 30)) < 0.5).astype(np.uint8)
        assert kordavin.solve(g) == kordavin.solve(g.astype(bool)) == kordavin.solve(g.astype(np.int32)), seed
        route = kordavin.route(g)
        if route is not None:
            assert all(g[i, j] == 0 or i == 0 for i, j in route), seed
            assert kordavin.check(g.astype(bool), route).valid, seed


def test_a_list_subclass_that_makes_rows_as_it_iterates_reads_every_row():
    rows = ["0000", "1110", "0000", "0111"]
    assert kordavin.solve(MappingRows(r.replace("0", ".") for r in rows)) == 2
    assert kordavin.Grid(MappingRows(["....", "1111"])).to_numpy().tolist() == [[0, 0, 0, 0], [1, 1, 1, 1]]
    # Rows of tens of MB, each dropped by the iterator at the next step.
    side = 6_000_000
    big = MappingRows(["." * side, "1" * (side - 1) + ".", "." * side])
    assert kordavin.solve(big) == 0


@needs_binary
@needs_gen
@pytest.mark.parametrize("family", ["maze", "comb", "zigzag", "vwalls", "rooms", "spiral", "vserpentine-hashes"])
def test_benchmark_families_give_the_programs_answer(family):
    text = generate(family, 300, 300, 1)
    expected = program_answer(text)
    assert kordavin.solve(text) == expected
    rows = [line.decode("latin-1") for line in text.split(b"\n")[1:301]]
    assert kordavin.solve(rows) == expected
    assert kordavin.solve(codes_of(rows)) == expected
    assert kordavin.solve_many([text, rows], threads=2) == [expected, expected]
    route = kordavin.route(text)
    if expected is None:
        assert route is None
    else:
        assert kordavin.check(text, route).slides == expected + 1


def plain_counts(rows):
    """Every cell's slide count by the plainest waves, run to their end."""
    m, n = len(rows), max(map(len, rows), default=0)
    cell = [[(r[j] if j < len(r) else "0") for j in range(n)] for r in rows]
    counts = [[-1] * n for _ in range(m)]
    seen = [[c == "#" for c in row] for row in cell]
    front = [(0, j) for j in range(n)] if m else []
    for j in range(n if m else 0):
        counts[0][j] = 0
    wave = 0
    while front:
        wave += 1
        nxt = []
        for i, j in front:
            for di in (-1, 0, 1):
                for dj in (-1, 0, 1):
                    if di == dj == 0:
                        continue
                    a, b = i + di, j + dj
                    while 0 <= a < m and 0 <= b < n and cell[a][b] != "1":
                        if not seen[a][b]:
                            seen[a][b] = True
                            if counts[a][b] < 0:
                                counts[a][b] = wave
                            nxt.append((a, b))
                        a, b = a + di, b + dj
        front = nxt
    return counts


def test_slide_counts_match_the_plain_waves_and_the_answer():
    seed = 8
    rng = random.Random(seed)
    for round_ in range(80):
        m, n = rng.randint(1, 9), rng.choice([1, 2, 7, 63, 64, 65, 70])
        rows = random_rows(rng, m, n, 0.3, 0.1 if round_ % 2 else 0.0)
        counts = kordavin.slide_counts(rows)
        context = "seed %d round %d\n%s" % (seed, round_, "\n".join(rows))
        assert counts.dtype == np.int32 and counts.shape == (m, n), context
        assert counts.tolist() == plain_counts(rows), context
        if m >= 2:
            last = [c for c in counts[-1].tolist() if c >= 0]
            assert kordavin.solve(rows) == (min(last) - 1 if last else None), context
    assert kordavin.slide_counts(np.zeros((0, 4), dtype=np.uint8)).shape == (0, 4)
    assert kordavin.slide_counts(kordavin.Grid()).shape == (0, 0)


@needs_gen
def test_slide_counts_match_the_plain_waves_on_the_families():
    for family in ["maze", "comb", "spiral", "rooms", "vserpentine-hashes"]:
        text = generate(family, 80, 90, 2)
        rows = [line.decode("latin-1") for line in text.split(b"\n")[1:81]]
        assert kordavin.slide_counts(text).tolist() == plain_counts(rows), family


def test_solve_many_gives_the_single_answers_in_order():
    seed = 3
    rng = random.Random(seed)
    grids = [random_rows(rng, rng.randint(1, 70), rng.randint(1, 70), 0.4, 0.05) for _ in range(300)]
    grids.append(codes_of(random_rows(rng, 300, 300, 0.45, 0.0)))  # large enough for the pool
    alone = [kordavin.solve(g) for g in grids]
    for threads in (1, 2, 5, None):
        assert kordavin.solve_many(grids, threads=threads) == alone, "seed %d threads %s" % (seed, threads)
    assert kordavin.solve_many(iter(grids[:10])) == alone[:10]
    assert kordavin.solve_many([]) == []
    # Grids of a few bytes: their copies once lay inside the source object
    # and moved with it (a short string), so that rows read as nothing.
    tiny = [["00", "00"], ["0"], ["00", "11"], ["0", "0", "0"]] * 50
    assert kordavin.solve_many(tiny, threads=2) == [kordavin.solve(g) for g in tiny] == [0, None, None, 0] * 50


@pytest.mark.parametrize(
    "grids, error, message",
    [
        ([["00"], 42, ["00"]], TypeError, r"^grid 1: a grid is .*; got int$"),
        ([["00"], ["00", 5]], TypeError, r"^grid 1: row 1 is int: "),
        ([b"1 2\n00\n", b"2 2\n00\n"], kordavin.Error, r"^grid 1: bytes: expected 2 rows, found 1$"),
        ([np.zeros((2, 2), np.uint8), np.full((2, 2), 3), np.full((2, 2), 9)], kordavin.Error,
         r"^grid 1: row 0, column 0 holds 3: a cell code is 0"),
    ],
)
def test_solve_many_names_the_first_grid_in_error(grids, error, message):
    for threads in (1, 3):
        with pytest.raises(error, match=message):
            kordavin.solve_many(grids * 1 + [np.zeros((400, 400), np.uint8)], threads=threads)
    with pytest.raises(ValueError, match="threads is at least 1"):
        kordavin.solve_many([], threads=0)


@pytest.mark.parametrize(
    "grid, pattern",
    [
        (42, r"^a grid is a kordavin.Grid, .*; got int$"),
        (3.5, r"; got float$"),
        (None, r"; got NoneType$"),
        (["0000", 7], r"^row 1 is int: rows are str, bytes, bytearray or memoryview"),
        ([b"00", None], r"^row 1 is NoneType"),
        (np.zeros(3, dtype=np.uint8), r"^a grid array has two dimensions; this one has shape \(3,\)$"),
        (np.zeros((2, 2, 2), dtype=np.uint8), r"has shape \(2, 2, 2\)$"),
        (np.zeros((2, 2)), r"^a grid array holds cell codes .* not float64$"),
        (np.zeros((2, 2), dtype=complex), r"not complex128$"),
        (np.array([["00", "11"]]), r"not <U2$"),
        ([[0, 1], [1]], r"^a grid given as list is no array of two dimensions: "),
        ([memoryview(np.zeros(3, np.int32))], r"^row 0 is not a contiguous buffer of bytes"),
    ],
)
def test_objects_that_are_no_grid_are_refused_by_name(grid, pattern):
    with pytest.raises(TypeError, match=pattern):
        kordavin.solve(grid)


@pytest.mark.parametrize(
    "grid, message",
    [
        (b"", "bytes: expected the number of rows (a decimal integer), found end of file"),
        (b"2 x", "bytes: expected the number of columns (a decimal integer), found 'x'"),
        ("3 2\n00\n00\n", "str: expected 3 rows, found 2"),
        (bytearray(b"-1 3\n"), "bytearray: the grid size -1 x 3 is negative"),
        (np.array([[0, 1], [2, 5]]), "row 1, column 1 holds 5: a cell code is 0 (open), 1 (blocked) or 2 ('#')"),
        (np.array([[0, -1]], dtype=np.int8), "row 0, column 1 holds -1: a cell code is 0 (open), 1 (blocked) or 2 ('#')"),
        ([[0, 0, 0], [0, 0, 2**40]], "row 1, column 2 holds 1099511627776: a cell code is 0 (open), 1 (blocked) or 2 ('#')"),
    ],
)
def test_errors_are_one_line_naming_what_and_where(grid, message):
    with pytest.raises(ValueError) as raised:
        kordavin.solve(grid)
    assert str(raised.value) == message
    assert isinstance(raised.value, kordavin.Error)


def test_cell_forms_read_as_documented():
    # A character a cell in str rows, whatever its encoding: 'é' and '€' are open.
    assert kordavin.solve(["éééé", "111€", "0000", "0111"]) == 2
    # In the text as str, the UTF-8 bytes, as the program reads such a file:
    # 'é' is two cells, so the '1' after it lies in column 2.
    assert kordavin.Grid("1 3\né1\n").to_numpy().tolist() == [[0, 0, 1]]
    # Short rows are open past their end; bool True is blocked.
    assert kordavin.Grid(["1", "111", "#"]).to_numpy().tolist() == [[1, 0, 0], [1, 1, 1], [2, 0, 0]]
    assert kordavin.Grid(np.array([[True, False]])).to_numpy().tolist() == [[1, 0]]
    assert kordavin.Grid(np.zeros((0, 5), np.uint8)).shape == (0, 5)
    assert kordavin.Grid(["", ""]).shape == (2, 0)


def test_route_text_is_checked_as_kordavin_route_writes_it():
    rows = ["000", "010", "0#0"]
    assert kordavin.check(rows, "1\n0 2\n2 2\n").valid
    assert kordavin.check(rows, b"1\n0 2\n2 2\n").valid
    assert kordavin.check(rows, np.array([[0, 2], [2, 2]])).valid
    assert "is not in the first row" in kordavin.check(rows, [(1, 0), (2, 0)]).fault
    assert not kordavin.check(rows, [(0, 1), (2, 1)])  # onto '#'
    assert "lies outside" in kordavin.check(rows, [(0, 0), (2**40, 0)]).fault
    with pytest.raises(kordavin.Error, match=r"^route: line 3: "):
        kordavin.check(rows, "2\n0 0\nzero 1\n")
    with pytest.raises(TypeError, match=r"^a route is route text .*item 1 is 'x'"):
        kordavin.check(rows, [(0, 0), "x"])


def test_grid_reads_sets_compares_pickles_and_prints():
    grid = kordavin.Grid(["0000", "1110", "0000", "0111"])
    assert (grid.rows, grid.columns, grid.shape) == (4, 4, (4, 4))
    assert grid[1, 0] == 1 and grid[-1, -1] == 1 and grid[0, 0] == 0
    assert kordavin.solve(grid) == 2
    copy = kordavin.Grid(grid)
    grid[1, 3] = "1"
    assert kordavin.solve(grid) is None and kordavin.solve(copy) == 2
    grid[1, 3] = 0
    assert grid == copy and grid != kordavin.Grid(["0000"]) and grid != "0000"
    grid[3, 0] = 2
    grid[3, 0] = b"#"
    assert grid[3, 0] == 2 and grid != copy
    grid[3, 0] = True
    assert grid[3, 0] == 1
    for index, error in [((4, 0), IndexError), ((0, -5), IndexError), ((0,), TypeError), ("a", TypeError)]:
        with pytest.raises(error):
            grid[index]
    with pytest.raises(kordavin.Error, match="a cell code is 0"):
        grid[0, 0] = 3
    with pytest.raises(TypeError):
        grid[0, 0] = 1.5
    for g in [grid, kordavin.Grid(), kordavin.Grid(["", ""]), kordavin.Grid(np.zeros((0, 3), np.uint8))]:
        assert pickle.loads(pickle.dumps(g)) == g
        assert eval(repr(g), {"kordavin": kordavin}) == g
    assert repr(kordavin.Grid(["01", "#0"])) == "kordavin.Grid(['01', '#0'])"
    assert repr(kordavin.Grid(np.zeros((200, 200), np.uint8))) == "<kordavin.Grid of 200 x 200 cells>"
    assert grid.to_numpy().dtype == np.uint8
    with pytest.raises(TypeError):
        hash(grid)


def test_a_grid_cannot_change_while_a_search_reads_it():
    grid = kordavin.Grid(["0000", "1110", "0000", "0111"])

    def route():  # runs while check holds the grid
        yield (0, 3)
        with pytest.raises(BufferError):
            grid[0, 0] = 1
        yield (2, 3)

    assert not kordavin.check(grid, route()).valid  # (2, 3) is not in the last row
    grid[0, 0] = 1  # free again


def test_route_check_compares_pickles_and_prints():
    check = kordavin.check(["00", "00"], [(0, 0), (1, 1)])
    assert check == kordavin.RouteCheck(valid=True, slides=1, fault="")
    assert pickle.loads(pickle.dumps(check)) == check
    assert eval(repr(check), {"RouteCheck": kordavin.RouteCheck}) == check
    bad = kordavin.check(["00", "00"], [(1, 0), (1, 1)])
    assert not bad and pickle.loads(pickle.dumps(bad)) == bad


def test_two_threads_at_once_give_the_same_answers():
    seed = 5
    rng = random.Random(seed)
    grids = [codes_of(random_rows(rng, 60, 60, 0.45, 0.0)) for _ in range(30)]
    # and one large enough for a second search on a thread of its own
    grids.append(np.random.default_rng(seed).integers(0, 2, (1200, 1200), dtype=np.uint8))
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


FIRST_CALLS = """
import sys, threading
import kordavin
assert "numpy" not in sys.modules
call = {
    "slide_counts": lambda: kordavin.slide_counts(["000", "110", "000"]),
    "to_numpy": lambda: kordavin.Grid(["000", "110"]).to_numpy(),
    "list of lists": lambda: kordavin.solve([[0, 0, 0], [1, 1, 0], [0, 0, 0]]),
}[sys.argv[1]]
threads = [threading.Thread(target=call) for _ in range(int(sys.argv[2]))]
for t in threads:
    t.start()
for t in threads:
    t.join()
print("done")
"""


# Threads whose first call is one that needs NumPy, before anything imported
# it: the process once hung for good (pybind11 set up its NumPy table
# inside a static whose import let the GIL go).
@pytest.mark.parametrize("call", ["slide_counts", "to_numpy", "list of lists"])
@pytest.mark.parametrize("threads", [2, 4])
def test_threads_whose_first_call_needs_numpy_do_not_hang(call, threads):
    for attempt in range(3):
        try:
            run = subprocess.run([sys.executable, "-c", FIRST_CALLS, call, str(threads)], capture_output=True,
                                 text=True, timeout=60)
        except subprocess.TimeoutExpired:
            pytest.fail("%s on %d threads hung (attempt %d)" % (call, threads, attempt))
        assert run.returncode == 0 and run.stdout == "done\n", run.stderr


NO_NUMPY = """
import sys
class Hidden:
    def find_spec(self, name, path=None, target=None):
        if name == "numpy" or name.startswith("numpy."):
            raise ModuleNotFoundError("No module named 'numpy' (hidden by the test)", name=name)
sys.meta_path.insert(0, Hidden())
import kordavin
assert kordavin.solve(["0000", "1110", "0000", "0111"]) == 2  # rows need no NumPy
for call in (lambda: kordavin.slide_counts(["00", "00"]), lambda: kordavin.Grid(["00"]).to_numpy(),
             lambda: kordavin.solve([[0, 0], [0, 0]])):
    try:
        call()
        print("no error")
    except ModuleNotFoundError as e:
        print(e)
"""


def script_lines(script, timeout):
    """What `script` prints, line by line, run by this interpreter in a process of its own."""
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=timeout)
    assert run.returncode == 0, run.stderr
    return run.stdout.splitlines()


def test_without_numpy_the_calls_that_need_it_say_so():
    assert script_lines(NO_NUMPY, 60) == [
        "slide_counts needs NumPy: No module named 'numpy' (hidden by the test)",
        "Grid.to_numpy needs NumPy: No module named 'numpy' (hidden by the test)",
        "a grid given as list (read as an array) needs NumPy: No module named 'numpy' (hidden by the test)",
    ]


# What a generator yields is read when solve_many reads it, not later: a
# generator that refills one buffer for every grid once gave answers of
# later grids. Every form whose memory the caller may reuse: NumPy arrays
# of each layout, bytearray rows, bytearray and memoryview text.
def refilled(kind, grids):
    m, n = grids[0].shape
    text = lambda g: b"%d %d\n" % (m, n) + b"\n".join(bytes(48 + c for c in row) for row in g.tolist()) + b"\n"
    if kind in ("uint8 C", "uint8 F", "int32 strided", "bool", "S1"):
        dtype = {"uint8 C": np.uint8, "uint8 F": np.uint8, "int32 strided": np.int32, "bool": bool, "S1": "S1"}[kind]
        base = np.zeros((m, 2 * n) if kind == "int32 strided" else (m, n), dtype=dtype,
                       order="F" if kind == "uint8 F" else "C")
        buf = base[:, ::2] if kind == "int32 strided" else base
        for g in grids:
            buf[...] = g.astype("S1") if kind == "S1" else g  # S1: b"0", b"1"
            yield buf
    elif kind == "bytearray rows":
        rows = [bytearray(n) for _ in range(m)]
        for g in grids:
            for row, values in zip(rows, g.tolist()):
                row[:] = bytes(48 + c for c in values)
            yield rows
    else:
        buf = bytearray()
        for g in grids:
            buf[:] = text(g)
            yield buf if kind == "bytearray text" else memoryview(buf)


@pytest.mark.parametrize("kind", ["uint8 C", "uint8 F", "int32 strided", "bool", "S1", "bytearray rows",
                                  "bytearray text", "memoryview text"])
@pytest.mark.parametrize("threads", [1, 4])
def test_solve_many_reads_each_grid_before_the_next_refills_it(kind, threads):
    seed = 17
    rng = np.random.default_rng(seed)
    # Grids large enough in all for the pool: 300 x 1200 cells.
    grids = [(rng.random((30, 40)) < 0.45).astype(np.uint8) for _ in range(300)]
    want = [kordavin.solve(g) for g in grids]
    assert len(set(want)) > 1, "seed %d: every grid has one answer" % seed
    got = kordavin.solve_many(refilled(kind, grids), threads=threads)
    wrong = [k for k in range(len(grids)) if got[k] != want[k]]
    assert not wrong, "seed %d, %s: grid %d answered %s, not %s" % (seed, kind, wrong[0], got[wrong[0]], want[wrong[0]])


# A Grid made by __new__ alone never ran __init__: every use is a TypeError,
# never a read of memory that holds no grid.
@pytest.mark.parametrize("use", [
    lambda g: kordavin.solve(g), lambda g: kordavin.route(g), lambda g: kordavin.slide_counts(g),
    lambda g: kordavin.check(g, "0\n"), lambda g: kordavin.solve_many([g]), lambda g: repr(g), lambda g: g == g,
    lambda g: kordavin.Grid(["0"]) == g, lambda g: g.to_numpy(), lambda g: g.rows, lambda g: g.shape,
    lambda g: g[0, 0], lambda g: g.__setitem__((0, 0), 1), lambda g: pickle.dumps(g), lambda g: kordavin.Grid(g),
])
def test_a_grid_whose_init_never_ran_is_refused(use):
    grid = kordavin.Grid.__new__(kordavin.Grid)
    with pytest.raises(TypeError, match=r"made by __new__ alone and holds no grid"):
        use(grid)


MEMORY = """
import resource, sys
import numpy, kordavin
grid = kordavin.Grid(numpy.zeros((30000, 30000), numpy.uint8))  # 450 MB of bits
# Room for 600 MB more: less than a byte a cell.
with open("/proc/self/status") as f:
    size = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))
resource.setrlimit(resource.RLIMIT_AS, (size + (600 << 20), resource.RLIM_INFINITY))
for call in (lambda: kordavin.slide_counts(grid), lambda: grid.to_numpy()):
    try:
        call()
        print("no error")
    except kordavin.Error as e:
        print(e)
"""


@pytest.mark.skipif(os.environ.get("KORDAVIN_SANITIZED") == "1",
                    reason="an address-space limit, which AddressSanitizer's shadow memory does not fit in")
def test_counts_that_do_not_fit_in_memory_are_an_error_that_says_so():
    assert script_lines(MEMORY, 120) == [
        "grid: the slide counts of the grid of 30000 x 30000 cells (4 bytes a cell: 3601 MB) do not fit in memory",
        "grid: the cell codes of the grid of 30000 x 30000 cells (a byte a cell: 901 MB) do not fit in memory",
    ]


INTERRUPTED = """
import os, signal, sys, threading, time
import kordavin
grid = kordavin.Grid(open(sys.argv[1], "rb").read())
call = {
    "solve": lambda: kordavin.solve(grid),
    "route": lambda: kordavin.route(grid),
    "slide_counts": lambda: kordavin.slide_counts(grid),
    "solve_many": lambda: kordavin.solve_many([grid, grid, grid], threads=2),
    # A route of pairs, read cell by cell: most of its time is the reading.
    "check": lambda: kordavin.check(grid, [(0, 0)] * 10_000_000),
}[sys.argv[2]]
# Ctrl-C as a terminal gives it, even where this test was started with
# SIGINT ignored (a background job of a shell without job control): Python
# then installs no KeyboardInterrupt of its own.
signal.signal(signal.SIGINT, signal.default_int_handler)
sent = []
def interrupt():
    sent.append(time.perf_counter())
    os.kill(os.getpid(), signal.SIGINT)
threading.Timer(0.2, interrupt).start()
start = time.perf_counter()
try:
    call()
    print("finished in %.3f s" % (time.perf_counter() - start))
except KeyboardInterrupt:
    print("interrupted %.3f s after SIGINT" % (time.perf_counter() - sent[0]))
print("then", kordavin.solve(["00", "00"]))
"""


@needs_gen
@pytest.mark.parametrize("call", ["solve", "route", "slide_counts", "solve_many", "check"])
def test_ctrl_c_ends_a_long_call_with_keyboard_interrupt(call, tmp_path):
    # A turn at every cell: 2 seconds and more of search, whatever the call.
    grid = tmp_path / "zigzag.in"
    grid.write_bytes(generate("zigzag", 8000, 8000, 1))
    run = subprocess.run(
        [sys.executable, "-c", INTERRUPTED, str(grid), call], capture_output=True, text=True, timeout=600
    )
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[0].startswith("interrupted "), run.stdout
    assert lines[1] == "then 0"
    print(call, lines[0])


def test_every_function_has_a_signature_docs_and_examples_that_run():
    assert list(inspect.signature(kordavin.Grid).parameters) == ["cells"]
    assert "Examples" in kordavin.Grid.__doc__ and "Examples" in kordavin.Grid.to_numpy.__doc__
    for name in ["solve", "route", "check", "slide_counts", "solve_many"]:
        function = getattr(kordavin, name)
        parameters = inspect.signature(function).parameters
        assert "grid" in parameters or "grids" in parameters, name
        for section in ("Parameters", "Returns", "Raises", "Examples"):
            assert section in function.__doc__, (name, section)
    assert "ValueError" in kordavin.Error.__doc__
    results = doctest.testmod(kordavin, optionflags=doctest.ELLIPSIS)
    assert results.attempted > 10 and results.failed == 0
    assert importlib.metadata.version("kordavin") == kordavin.__version__


def test_the_stub_types_a_user_script_under_mypy_strict(tmp_path):
    try:
        import mypy  # noqa: F401
    except ImportError:
        pytest.skip("no mypy for this interpreter")
    script = tmp_path / "use.py"
    script.write_text(textwrap.dedent("""
        import numpy as np
        import kordavin

        grid = kordavin.Grid(["0000", "1110"])
        answer: int | None = kordavin.solve(grid, one_thread=True)
        counts = kordavin.slide_counts(np.zeros((3, 3), dtype=np.uint8))
        least: int = int(counts.min())
        answers: list[int | None] = kordavin.solve_many([grid, b"1 1\\n0\\n"], threads=2)
        check: kordavin.RouteCheck = kordavin.check(grid, [(0, 0), (1, 3)])
        route = kordavin.route(["00", "00"])
        cells: list[tuple[int, int]] = route if route is not None else []
        code: int = grid[0, 0]
        grid[0, 1] = "1"
        print(answer, least, answers, check.valid, cells, code, kordavin.__version__)
    """))
    # An installed package is found by mypy as installed; the build's by path.
    package_root = os.path.dirname(os.path.dirname(kordavin.__file__))
    installed = os.path.basename(package_root) in ("site-packages", "dist-packages")
    env = dict(os.environ) if installed else {**os.environ, "MYPYPATH": package_root}
    run = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", str(tmp_path / "cache"),
         str(script)],
        capture_output=True, text=True, env=env,
    )
    assert run.returncode == 0, run.stdout + run.stderr
    # and the stub knows when a call is wrong
    script.write_text("import kordavin\nx: str = kordavin.solve(['0'])\n")
    run = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", str(tmp_path / "cache"),
         str(script)],
        capture_output=True, text=True, env=env,
    )
    assert run.returncode == 1 and "Incompatible types" in run.stdout, run.stdout


def test_the_stub_equals_the_runtime():
    try:
        import mypy.stubtest  # noqa: F401
    except ImportError:
        pytest.skip("no mypy for this interpreter")
    allowlist = os.path.join(os.path.dirname(__file__), "stubtest_allowlist.txt")
    run = subprocess.run([sys.executable, "-m", "mypy.stubtest", "kordavin", "--allowlist", allowlist],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    # The names the stub exports exist at runtime, as annotations take them.
    def uses(grid: kordavin.GridLike, row: kordavin.Row) -> None:
        pass
    assert kordavin.solve(["0000", "1110", "0000", "0111"]) == 2


# Rows pasted as text, without their size line, read "0000" as 0 rows: the
# program keeps that rule for its files, but the module refuses such a text
# (it answered NO SOLUTION, silently). A text meant empty still reads so.
@pytest.mark.parametrize("text", ["0000\n1110\n0000\n0111", b"0000\n1110\n0000\n", bytearray(b"0 3\n000\n"), "3 0 1"])
def test_a_text_of_no_cells_that_goes_on_is_an_error(text):
    with pytest.raises(kordavin.Error, match=r"the text reads as a grid of \d+ x \d+ cells, yet goes on after its "
                                             r"size: a grid's text starts with its size line \"M N\""):
        kordavin.solve(text)


@pytest.mark.parametrize("text", ["0 0\n", "0 5", b"  3 0 \n\n", "0000\n1110\n"])
def test_a_text_of_no_cells_and_nothing_more_is_the_empty_grid(text):
    assert kordavin.solve(text) is None
    assert kordavin.Grid(text).rows * kordavin.Grid(text).columns == 0


def test_a_grid_is_an_array_of_its_codes():
    grid = kordavin.Grid(["01#", "000"])
    codes = np.asarray(grid)
    assert codes.dtype == np.uint8 and codes.shape == (2, 3) and codes.tolist() == [[0, 1, 2], [0, 0, 0]]
    assert np.asarray(grid, dtype=np.int64).dtype == np.int64
    assert np.array_equal(np.array(grid), grid.to_numpy())
    assert kordavin.solve(np.asarray(kordavin.Grid(["0000", "1110", "0000", "0111"]))) == 2


@needs_binary
def test_load_reads_a_file_as_the_program_does(tmp_path):
    seed = 9
    rng = random.Random(seed)
    rows = random_rows(rng, 40, 50, 0.4, 0.05)
    text = ("40 50\n" + "\n".join(rows) + "\n").encode()
    path = tmp_path / "grid.in"
    path.write_bytes(text)
    grid = kordavin.load(path)
    assert isinstance(grid, kordavin.Grid) and grid == kordavin.Grid(text)
    assert kordavin.solve(kordavin.load(str(path))) == kordavin.solve(kordavin.load(bytes(path))) == program_answer(text)
    # The program's messages, naming the file as given.
    (tmp_path / "short.in").write_bytes(b"4 4\n0000\n1110\n")
    for name, message in [(str(tmp_path / "missing.in"), "cannot open: No such file or directory"),
                          (str(tmp_path / "short.in"), "expected 4 rows, found 2"),
                          (str(tmp_path), "cannot read: Is a directory")]:
        with pytest.raises(kordavin.Error, match="^" + re.escape(name + ": " + message) + "$"):
            kordavin.load(name)


def test_every_kernel_set_by_name_gives_the_same_answers():
    seed = 31
    rng = random.Random(seed)
    grids = [random_rows(rng, 120, 300, 0.35, 0.05) for _ in range(5)]
    before = kordavin.kernels()
    want = [(kordavin.solve(g), kordavin.slide_counts(g).tolist()) for g in grids]
    ran = []
    try:
        for name in ("portable", "avx2", "avx512"):
            try:
                kordavin.use_kernels(name)
            except kordavin.Error as e:
                assert str(e).startswith("no kernel set '%s' on this processor (it has " % name), str(e)
                continue
            ran.append(name)
            assert kordavin.kernels() == name
            got = [(kordavin.solve(g), kordavin.slide_counts(g).tolist()) for g in grids]
            assert got == want, "seed %d, kernels %s" % (seed, name)
        with pytest.raises(kordavin.Error, match=r"^no kernel set 'fast' on this processor \(it has portable"):
            kordavin.use_kernels("fast")
    finally:
        kordavin.use_kernels(before)
    assert "portable" in ran
