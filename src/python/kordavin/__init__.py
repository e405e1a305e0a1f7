"""The fewest straight slides that bring a piece from the first row of a grid onto its last row.

A grid has m rows and n columns of cells. A slide goes one or more cells in a
straight line, in one of the eight compass directions, over open cells, and
may stop on any open cell it passes that is not '#'. The piece starts on any
cell of the first row, whatever it holds. Answers are those of the kordavin
program: the fewest slides minus one (what kordavin.out says), or None for
NO SOLUTION.

Grids
-----
Every function takes a grid in any of these forms:

rows
    Any iterable (a list, a tuple, a subclass, a generator) of str, a
    character a cell: '1' blocked, '#' open but never a stopping place, any
    other character open; or of bytes, bytearray or memoryview, a byte a
    cell with the same meaning. A row shorter than the longest is open past
    its end.
the input file's text
    bytes, bytearray, a 1-D memoryview, or str (read as its UTF-8 bytes, as
    the program reads a file saved in UTF-8): "M N" and then M row words.
an array of cell codes
    A 2-D NumPy array, or anything ``numpy.asarray`` makes one of (a list of
    lists of numbers), of any integer dtype: 0 open, 1 blocked, 2 '#'; or of
    bool, True blocked. Any other value is an Error naming it, its row and
    its column. An array of the characters '0', '1', '#' says so by its
    dtype: S1 (bytes) or U1 (str).
a kordavin.Grid
    A grid packed once, for a script that asks several questions of it.

Anything else is a TypeError that names what was given. Errors in a grid or
a route text are kordavin.Error, a ValueError, with the program's one-line
messages.

Threads and signals
-------------------
Calls share nothing: threads may call at once. A search on a small grid
keeps the GIL (releasing it would cost more than the search); a longer one
releases it, and Ctrl-C ends it within a fraction of a second
(KeyboardInterrupt). solve_many spreads a batch over threads of its own.

Examples
--------
>>> import kordavin
>>> kordavin.solve(["0000", "1110", "0000", "0111"])
2
>>> kordavin.solve(b"3 3\\n000\\n111\\n000\\n") is None
True
"""

from __future__ import annotations

import dataclasses
import os
from typing import TYPE_CHECKING, Any, Iterable, Optional, Union

from . import _kordavin
from ._kordavin import Error, __version__

if TYPE_CHECKING:
    import numpy

__all__ = ["Error", "Grid", "GridLike", "Row", "RouteCheck", "__version__", "check", "kernels", "load", "route",
           "slide_counts", "solve", "solve_many", "use_kernels"]

Error.__module__ = __name__
Error.__doc__ = """A grid, a route text or a cell code that is not what it must be, or a grid too large.

A ValueError. Its message is one line, the one the kordavin programs print
after their name, e.g. "bytes: expected 3 rows, found 2" or "row 0, column 2
holds 7: a cell code is 0 (open), 1 (blocked) or 2 ('#')".
"""


class Grid(_kordavin._Grid):
    """A grid packed once, for many questions: 4 bits a cell (8 with '#').

    Every function of the package takes a Grid as it takes the raw forms,
    without packing it again.

    Parameters
    ----------
    cells
        A grid in any form of the package's docstring, a Grid included (a
        copy); by default the empty grid.

    Attributes
    ----------
    rows, columns : int
        The grid's size; ``shape`` is (rows, columns).

    Notes
    -----
    ``grid[i, j]`` reads a cell's code (0 open, 1 blocked, 2 '#') and sets it
    from a code or one character; negative indices count from the end, and
    a cell outside is an IndexError. A cell cannot be set while a search on
    another thread reads the grid (BufferError). Grids compare with ``==``
    cell by cell, pickle, and print as the call that makes them (up to
    10000 cells; larger ones print their size).

    Raises
    ------
    TypeError, Error
        As for solve.

    Examples
    --------
    >>> import kordavin
    >>> grid = kordavin.Grid(["0000", "1110", "0000", "0111"])
    >>> grid.shape, grid[1, 0], kordavin.solve(grid)
    ((4, 4), 1, 2)
    >>> grid[1, 0] = 0
    >>> kordavin.solve(grid)
    0
    >>> grid
    kordavin.Grid(['0000', '0110', '0000', '0111'])
    """

    __slots__ = ()

    def __init__(self, cells: Any = ()) -> None:
        super().__init__(cells)

    def __array__(self, dtype: Any = None, copy: Optional[bool] = None) -> "numpy.ndarray":
        """The cell codes for numpy.asarray(grid): as to_numpy, in `dtype` if given."""
        codes = self.to_numpy()
        return codes if dtype is None else codes.astype(dtype, copy=False)

    def to_numpy(self) -> "numpy.ndarray":
        """The cell codes as a uint8 array of shape (rows, columns): 0 open, 1 blocked, 2 '#'.

        Needs NumPy.

        Examples
        --------
        >>> import kordavin
        >>> kordavin.Grid(["01", "#0"]).to_numpy().tolist()
        [[0, 1], [2, 0]]
        """
        return super().to_numpy()



#: A row of a grid given as rows.
Row = Union[str, bytes, bytearray, memoryview]
#: A grid in any form the functions take (an array: anything numpy.asarray
#: takes; the stub says numpy.typing.ArrayLike).
GridLike = Union[Grid, str, bytes, bytearray, memoryview, Iterable[Row], Any]


def load(path: Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]) -> Grid:
    """The grid in the file at `path`, read as the kordavin program reads kordavin07.in.

    A str is a path here; to give a grid's text itself, pass it to Grid or
    to any function. The file is read with the program's own reader and
    rules: "M N", then M row words.

    Parameters
    ----------
    path
        The file's path: str, bytes or os.PathLike.

    Returns
    -------
    Grid
        The grid, packed.

    Raises
    ------
    Error
        What the kordavin program would say, naming the file: "PATH: cannot
        open: No such file or directory", "PATH: expected 4 rows, found 2".

    Examples
    --------
    >>> import kordavin
    >>> kordavin.solve(kordavin.load("examples/kordavin07.in"))  # doctest: +SKIP
    2
    """
    return Grid(_kordavin._read(os.fsencode(path)))


@dataclasses.dataclass(frozen=True)
class RouteCheck:
    """What check found: true when the route is valid; its slides counted whole.

    Attributes
    ----------
    valid : bool
        Whether the route goes from the first row to the last by slides.
    slides : int
        The route's slides, its cells less one, valid or not (-1 for a
        route of no cell; 0 for route text that says NO SOLUTION): a count
        of slides, where solve gives the fewest slides less one.
    fault : str
        "" when valid, else the first fault, one line.

    Examples
    --------
    >>> from kordavin import RouteCheck
    >>> RouteCheck(valid=True, slides=3)
    RouteCheck(valid=True, slides=3, fault='')
    >>> bool(RouteCheck(valid=False, fault="the start (1, 0) is not in the first row"))
    False
    """

    valid: bool
    slides: int = 0
    fault: str = ""

    def __bool__(self) -> bool:
        return self.valid


def solve(grid: Any, *, one_thread: bool = False) -> Optional[int]:
    """The fewest slides minus one, or None where no slides reach the last row.

    Parameters
    ----------
    grid
        A grid in any form of the package's docstring.
    one_thread : bool, optional
        Search on the calling thread only; by default a large grid may be
        searched from both ends, the last row's search on a thread of its own.

    Returns
    -------
    int or None
        What kordavin.out says: the fewest slides less one, or None for
        NO SOLUTION.

    Raises
    ------
    TypeError
        `grid` is none of the forms.
    Error
        A text that is no grid, a bad cell code, a grid larger than the
        maximum or than memory.
    KeyboardInterrupt
        Ctrl-C during a long search.

    Examples
    --------
    >>> import kordavin
    >>> kordavin.solve(["00000", "11110", "00000", "01111", "00000"])
    2
    >>> kordavin.solve([[0, 0], [1, 1], [0, 0]]) is None
    True
    """
    return _kordavin.solve(grid, one_thread)


def route(grid: Any, *, one_thread: bool = False) -> Optional[list[tuple[int, int]]]:
    """One shortest route, its cells: the fewest slides plus one of them (solve + 2), or None.

    Parameters
    ----------
    grid
        A grid in any form of the package's docstring.
    one_thread : bool, optional
        As for solve.

    Returns
    -------
    list of (int, int) or None
        (row, column) of the start in the first row, of each stop, and of
        the goal in the last row: solve(grid) + 2 cells; None for NO
        SOLUTION.

    Raises
    ------
    TypeError, Error, KeyboardInterrupt
        As for solve.

    Examples
    --------
    >>> import kordavin
    >>> kordavin.route(["0000", "1110", "0000", "0111"])
    [(0, 3), (2, 3), (2, 0), (3, 0)]
    """
    return _kordavin.route(grid, one_thread)


def check(grid: Any, route: Any) -> RouteCheck:
    """Checks a route without the search, counting its slides whole (solve says one less).

    A route need not be a shortest one.

    Parameters
    ----------
    grid
        A grid in any form of the package's docstring.
    route
        An iterable of (row, column) pairs, as route returns; or the text
        kordavin-route writes (str or bytes: the number of slides K, then
        K + 1 lines "row column"), which must also state K rightly.

    Returns
    -------
    RouteCheck
        Valid when the route has at least two cells, starts in the first
        row, ends in the last, and each slide goes straight over open cells
        onto an open cell that is not '#'; otherwise its fault.

    Raises
    ------
    TypeError
        `grid` is no grid, or `route` no route.
    Error
        A route text that is not a route text at all, or `grid` as for solve.

    Examples
    --------
    >>> import kordavin
    >>> grid = ["0000", "1110", "0000", "0111"]
    >>> kordavin.check(grid, [(0, 3), (2, 3), (2, 0), (3, 0)])
    RouteCheck(valid=True, slides=3, fault='')
    >>> kordavin.check(grid, "1\\n0 0\\n3 0\\n").fault
    'slide 1 from (0, 0) to (3, 0) passes over blocked cell (1, 0)'
    """
    valid, slides, fault = _kordavin.check(grid, route)
    return RouteCheck(valid, slides, fault)


def slide_counts(grid: Any) -> "numpy.ndarray":
    """Every cell's fewest slides, counted whole, as an int32 array of the grid's shape.

    The search runs to its end, not to the first goal. Needs NumPy.

    Parameters
    ----------
    grid
        A grid in any form of the package's docstring.

    Returns
    -------
    numpy.ndarray
        int32, shape (rows, columns): 0 for every cell of the first row (a
        start, whatever it holds); the fewest slides from the first row that
        stop the piece on the cell, for every other cell that a route may
        stop on; -1 for the rest (blocked, '#', or never reached). For two
        rows or more, solve(grid) is the least count of the last row less
        one (None where all of it is -1). 4 bytes a cell, beside what solve
        needs.

    Raises
    ------
    TypeError, Error, KeyboardInterrupt
        As for solve.

    Examples
    --------
    >>> import kordavin
    >>> counts = kordavin.slide_counts(["000", "110", "000"])
    >>> counts.dtype, counts.tolist()
    (dtype('int32'), [[0, 0, 0], [-1, -1, 1], [2, 2, 1]])
    """
    return _kordavin.slide_counts(grid)


def solve_many(grids: Iterable[Any], *, threads: Optional[int] = None) -> list[Optional[int]]:
    """The answers of many grids, in order, solved on a pool of threads.

    Each grid (in any form of the package's docstring) is read when the
    iterable yields it, its cells copied where the caller may change them
    (a NumPy array, a bytearray, a memoryview), so a generator may refill
    one buffer for every grid; the grids are solved with the GIL released,
    each on one thread, while the next ones are read.

    Parameters
    ----------
    grids
        An iterable of grids.
    threads : int, optional
        Threads to solve on; None: as many as this process may run on.

    Returns
    -------
    list of int or None
        solve(grid) for each grid, in order.

    Raises
    ------
    TypeError, Error
        As for solve, the message beginning "grid K: " for the first grid,
        in order, that has one; no answer is returned then.
    ValueError
        `threads` is less than 1.
    KeyboardInterrupt
        Ctrl-C during the batch.

    Examples
    --------
    >>> import kordavin
    >>> kordavin.solve_many([["00", "00"], ["00", "11"], b"1 2\\n00\\n"], threads=2)
    [0, None, 0]
    """
    if threads is None:
        try:
            threads = len(os.sched_getaffinity(0))
        except AttributeError:  # no affinity on this system
            threads = os.cpu_count() or 1
    return _kordavin.solve_many(grids, threads)


def kernels() -> str:
    """The processor-specific code the searches run: "portable", "avx2" or "avx512".

    By default the fastest this processor has for them; use_kernels forces
    another, so that a bug report or a benchmark can say what it ran.

    Returns
    -------
    str
        The kernel set's name.

    Examples
    --------
    >>> import kordavin
    >>> kordavin.kernels() in ("portable", "avx2", "avx512")
    True
    """
    return _kordavin.kernels()


def use_kernels(name: str) -> None:
    """Forces a kernel set by its name, for the whole process: every set gives the same answers.

    Not while another thread searches.

    Parameters
    ----------
    name : str
        "portable", "avx2" or "avx512".

    Raises
    ------
    Error
        A name of no set, or of one this processor cannot run.

    Examples
    --------
    >>> import kordavin
    >>> before = kordavin.kernels()
    >>> kordavin.use_kernels("portable")
    >>> kordavin.kernels(), kordavin.solve(["0000", "1110", "0000", "0111"])
    ('portable', 2)
    >>> kordavin.use_kernels(before)
    """
    _kordavin.use_kernels(name)
