// lee.h - the program's slide search on bit rows (grid.h): the one header
// that the driver, the tests and the benchmark include.
//
// Contract: Lee(grid, memory, options).answer is {found, V}: found when
// some slide sequence from the first row reaches an open cell of the last
// row that is not '#', with V = the fewest slides minus one; otherwise V is
// the last wave run from the first row (-1 when no wave ran). Every cell of
// the first row is a start, whatever it holds; a slide passes over open
// cells ('#' included) and may stop on any open cell that is not '#'. The
// answer is the plain wave search's on every grid
// (reference/plain_waves.h), which the tests check for every form of
// LeeOptions. `memory` must have been made for the grid's m and n with the
// same options (search/memory.h); one grid and one memory, one search:
// the wide engine writes the grid's search words, and nothing clears them.
// LeeReadOnly leaves the grid as it is, for a caller that searches it
// again: the wide engine then runs on a copy of its words.
//
// How it searches: the engine that `memory` chose. The narrow engine
// (search/narrow.h) only reads the grid. The wide engine runs waves of a
// breadth-first search (search/waves.h), each taking the per-cell step or
// the bit-row step by their predicted costs (search/step_choice.h), learnt
// from the work the steps did; and, on large grids where the process can
// keep two processors busy (its affinity and its CPU quota), a second
// search from the last row on a side thread
// (search/both_ends.h). The second search's memory is allocated here, and
// its lack only means that the first row's search runs alone.
//
// With sinks, both searches tell them their fronts; the result says where
// the answer was found (search/slide_walk.h builds the route from that).
//
// Cost: O(m n) cells walked by the per-cell step, and twice the groups of
// words that each bit-row wave's front and slides reach; a wave costs at
// most about twice the better step's. Memory: the grid's words and
// `memory`, and with the second search a copy of at most the last 60% of
// the grid's rows (both searches' planes take 0.8 bytes a cell without
// '#', 1.6 with); LeeReadOnly's copy on the wide engine.
// Tested by tests/lee_test.cpp and tests/families_test.cpp (every form of
// the options, tests/engine_forms.h, against the references), and fuzzed.
#pragma once

#include "grid.h"
#include "search/engine.h"
#include "search/memory.h"

namespace kordavin::internal {

LeeResult Lee(Grid& grid, SearchMemory& memory, const LeeOptions& options = {}, const FrontSinks& sinks = {});
// std::bad_alloc where the wide engine's copy cannot be had.
LeeResult LeeReadOnly(const Grid& grid, SearchMemory& memory, const LeeOptions& options = {},
                      const FrontSinks& sinks = {});

}  // namespace kordavin::internal
