// count_map.h - every cell's slide count: the fewest slides from the first
// row that stop the piece on it, with the search run to its end rather
// than to the first goal.
//
// Contract: CountMap(instance, out, options) writes m * n counts in row
// order into `out`: 0 for each cell of the first row (a start, whatever it
// holds); for every other cell that some slide sequence from the first row
// stops on, the fewest slides that do; -1 for the rest (blocked, '#', or
// never reached). The last row is a row like any other: for m >= 2 the
// least count in it, less one, is Lee's answer. `instance` holds no search
// words (a grid as read) and is only read. options.ends and the second
// search are ignored (one search, from the first row);
// options.between_waves is asked between its waves, and between pieces of
// 16 MiB of `out` as it is first written.
// Cost: Lee's search on a copy of the grid with one blocked row below it,
// run through every wave, plus one write of each count. Memory: that copy
// and Lee's scratch; `out` is the caller's (4 bytes a cell).
// Tested by tests/count_map_test.cpp against the plain waves run to their
// end (reference/plain_waves.h) on random, exhaustive and family grids,
// and through the library and the Python module.
#pragma once

#include <cstdint>

#include "grid.h"
#include "search/engine.h"

namespace kordavin::internal {

// std::bad_alloc where the copy or the scratch cannot be had.
void CountMap(const Grid& instance, std::int32_t* out, const LeeOptions& options = {});

}  // namespace kordavin::internal
