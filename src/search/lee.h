// lee.h - the program's slide search on bit rows (grid.h): the one header
// that the driver, the tests and the benchmark include.
//
// Contract: Lee(grid, scratch, options).answer is {found, V}: found when some
// slide sequence from the first row reaches an open cell of the last row
// that is not '#', with V = the fewest slides minus one; otherwise V is the
// last wave run from the first row (-1 when no wave ran). Every cell of the
// first row is a start, whatever it holds; a slide passes over open cells
// ('#' included) and may stop on any open cell that is not '#'. The answer
// is the plain wave search's on every grid (reference/plain_waves.h), which
// the tests check for every form of LeeOptions. Lee uses the grid's search
// words (grid.h) and `scratch`, which must have been made for the grid's
// m and n; it may be run again on the same grid and scratch only after
// they are cleared, which nothing does: one grid, one search.
//
// How it searches: a narrow grid (one word a row, search/narrow.h) takes
// the narrow engine, in the scratch's memory for it, which leaves the
// grid's search words untouched. Any other grid takes the wide engine: waves of a breadth-first
// search (search/waves.h), each taking the per-cell step or the bit-row
// step by their predicted times (search/step_choice.h), measured as it
// goes; and, on large grids where two processors may run, a second search
// from the last row on a side thread (search/both_ends.h). The second
// search's memory is allocated here, and its lack only means that the
// first row's search runs alone.
//
// With sinks, both searches tell them their fronts; the result says where
// the answer was found (search/slide_walk.h builds the route from that).
//
// Cost: O(m n) cells walked by the per-cell step, and twice the groups of
// words that each bit-row wave's front and slides reach; a wave costs at
// most about twice the better step's. Memory: the grid's words and the
// scratch, and at most a byte per cell of the grid with the second search
// (two with '#').
// Tested by tests/lee_test.cpp and tests/families_test.cpp (every form of
// the options, tests/engine_forms.h, against the references), and fuzzed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "basics.h"
#include "grid.h"
#include "search/front_sink.h"
#include "search/options.h"
#include "search/scratch.h"

namespace kordavin::internal {

// Who is told the fronts of the searches (search/front_sink.h), on the
// thread that runs each search's waves.
struct FrontSinks {
  FrontSink* first = nullptr;  // the first row's search's; null: no one
  // Asked once, when the search from the last row is about to run over the
  // instance's rows [origin, m), for its sink (null: no one); may throw
  // std::bad_alloc, which only means that the first row's search runs alone.
  std::function<FrontSink*(std::int64_t origin)> last;
};

struct LeeResult {
  Answer answer;
  WaveCounts counts;  // the waves each step ran, both searches' together
  // When found: the goal, a cell of the last row that the first row's
  // search reached; or else `meeting`, a stopping place that both searches
  // recorded (its counts from the two ends add up to the answer's slides).
  std::optional<Position> goal, meeting;
};

LeeResult Lee(Grid& grid, LeeScratch& scratch, const LeeOptions& options = {}, const FrontSinks& sinks = {});

}  // namespace kordavin::internal
