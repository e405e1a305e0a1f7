// batch.h - solve_many: the answers of many grids, in order, on threads of
// the batch's own.
//
// Contract: SolveMany(grids, threads) (GIL held; threads >= 1) returns
// solve(grid) for each grid of the iterable, in order. The calling thread
// reads the grids (which needs the GIL) in chunks of a few dozen, each as
// it is yielded, into memory of the batch's own (GridSource::Hold::kCopies:
// a caller's buffer may be refilled for the next grid), and hands
// each to a pool of `threads` workers, which pack and solve them without
// the GIL, each grid on one thread; the chunks read and solved overlap, and
// a chunk's Python objects are let go soon after it is solved, while they
// are still in cache. While it waits for the workers, the calling thread
// lets the GIL go and looks at the signals every tick: Ctrl-C stops the
// workers between waves and raises KeyboardInterrupt. A batch of fewer than
// kPoolFrom cells in all is solved on the calling thread. An error (a grid
// that is none, a text that is no grid, a bad cell code, memory) is raised
// for the first grid in order that has one, its message beginning
// "grid K: "; no answer is returned then.
// Cost: reading each grid under the GIL (about a microsecond for 50 rows)
// and its search on a worker; memory for a few chunks in flight.
// Tested by tests/python/test_kordavin.py (against single calls, errors by
// index, Ctrl-C) and measured by bench/calls.py --many.
#pragma once

#include <pybind11/pybind11.h>

namespace kordavin::python {

pybind11::list SolveMany(pybind11::handle grids, int threads);

}  // namespace kordavin::python
