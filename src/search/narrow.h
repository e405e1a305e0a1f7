// narrow.h - the search on narrow grids: every row one word (n <= 64), at
// most kNarrowRows rows. The grids that programs generate by the thousand
// are mostly of this size, where the wide engine's bookkeeping (the step
// choice, the word lists and group summaries, the scratch) costs more than
// the waves themselves.
//
// Contract: for a grid that NarrowFits, NarrowLee(grid, memory, sink), with
// `memory` from NarrowMemory(grid.m) and not used before, gives Lee's
// answer (search/lee.h): found and V; when found, the goal, the first cell
// of the last row that the answer's wave reached. It reads only the
// instance's words (kOpen, kHash): the grid is not written, so a caller
// needs no copy of it; and it allocates nothing, so a caller that
// allocates `memory` first (SearchMemory does, search/memory.h) has
// nothing left to fail. With `verify`, after every wave it checks its
// whole state against a plain wave search's counts, run first (each row's
// front, recorded cells and, for each heading, the cells that no slide of
// it has entered), and throws std::logic_error naming the first row and
// word that differ: for tests on small grids.
// With a sink, it is told every front (count 0: the whole first row) as
// Lee's first row's search tells them (search/front_sink.h), on the
// calling thread.
//
// How: a wave is the front row's slides along the row, by a word's
// arithmetic, then one pass down the rows and one up, each carrying the
// slides that leave a row (straight, and diagonally either way) into the
// next as three words. A slide is carried no further once it enters a cell
// that a slide of the same heading entered before, in this wave or an
// earlier one: every cell beyond was reached then. A pass jumps over rows
// with nothing in flight to the next row that holds front; row sets keep
// the front's rows and the next front's. The wave ends at the first cell
// of the last row it reaches.
//
// Cost: a few word operations per front row, per row a slide is carried
// into, and per 64 rows between the front's lowest and highest row; each
// of the six headings enters each cell at most once in the whole search.
// Memory: nine words and two bits a row (kNarrowRows rows: 1.2 MB at
// most), on whole 2 MiB pages from kNarrowHugeFrom bytes on; with
// `verify`, a count a cell more.
// Tested by tests/narrow_test.cpp (seeded random grids of every width up
// to 64, '#' included: the fronts told, against the wide engine's, and the
// goal; grids of up to kNarrowRows rows against the plain waves) and, as
// the shipped form, by every engine comparison (tests/lee_test.cpp: every
// grid of up to ten cells, seeded random grids) and the engine fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grid.h"
#include "search/engine.h"

namespace kordavin::internal {

// At most this many rows (1.2 MB of memory): below the grids on which the
// wide engine runs a second search beside the first (search/memory.h
// asserts it), so the narrow engine never stands in for two threads.
inline constexpr std::int64_t kNarrowRows = 16383;

inline bool NarrowSize(std::int64_t m, std::int64_t n) { return n >= 1 && n <= 64 && m <= kNarrowRows; }
inline bool NarrowFits(const Grid& grid) { return NarrowSize(grid.m, grid.n); }

// From this size on, the memory takes whole huge pages (Plane::Allocate):
// a search touches all of it, and on 4 KiB pages their faults cost more
// than the search (docs/design.md has the figures).
inline constexpr std::size_t kNarrowHugeFrom = std::size_t{256} << 10;

// The memory of a search on m rows, zero; std::bad_alloc where it cannot
// be had.
Plane NarrowMemory(std::int64_t m);

LeeResult NarrowLee(const Grid& grid, Plane& memory, FrontSink* sink = nullptr, bool verify = false);

}  // namespace kordavin::internal
