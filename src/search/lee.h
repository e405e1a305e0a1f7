// lee.h - the program's slide search on bit rows (grid.h): the one header
// that the driver, the tests and the benchmark include.
//
// Contract: Lee(grid, scratch, options) returns {found, V}: found when some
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
// How it searches: waves of a breadth-first search (search/waves.h), each
// taking the per-cell step or the bit-row step by their estimated costs;
// and, on large grids without '#' where two processors may run, a second
// search from the last row on a helper thread (search/both_ends.h). The
// second search's memory is allocated here, and its lack only means that
// the first row's search runs alone.
//
// Cost: O(m n) cells walked by the per-cell step, and twice the words of
// the rows each bit-row wave spans; memory: the grid's words and the
// scratch, and at most a byte per cell of the grid with the second search.
// Tested by tests/lee_test.cpp and tests/families_test.cpp (every form of
// the options, tests/engine_forms.h, against the references), and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "basics.h"
#include "grid.h"
#include "search/scratch.h"

namespace kordavin {

// Which searches run: the one from the first row and, on a grid without '#'
// of m >= 2, one from the open cells of the last row beside it. A grid with
// '#' always takes the first row's alone.
enum class Ends {
  kAuto,          // kBothThreaded for grids of kBothEndsFrom padded cells or more, where
                  // the process may use two processors and the budget of last_rows
                  // covers at least half the rows; else kFirstRow
  kFirstRow,      // the first row's alone
  kBoth,          // both, on the calling thread, the last row's waves after the first's
  kBothThreaded,  // both, the last row's waves on a helper thread beside the first's
};
inline constexpr double kBothEndsFrom = 1 << 20;

inline constexpr double kAlwaysPerCell = std::numeric_limits<double>::infinity();
inline constexpr double kAlwaysBitRows = 0.0;

struct LeeOptions {
  // A wave takes the per-cell step while |front| * (cells walked per front
  // cell, measured on the last per-cell wave) <= cells_per_word * (words of
  // the rows the front spans). kAlwaysBitRows and kAlwaysPerCell force one
  // step (the per-cell step only while the front fits in the lists).
  double cells_per_word = 0.5;
  // Positions the per-cell lists may hold (at most kListCapacity); a front
  // that does not fit takes the bit rows. Tests make it tiny.
  std::size_t list_capacity = kListCapacity;
  // Bit-row passes on a grid without '#' take four words at a time with AVX2
  // where the processor has it; true keeps them to the portable loop.
  bool portable_passes = false;
  Ends ends = Ends::kAuto;
  // From both ends, the search from the last row takes a wave beside the
  // first row's only when that takes at least this many steps (cells walked
  // or words passed); 0: always.
  double parallel_work = 1 << 14;
  // Rows the search from the last row covers: 0 for as many as keep both
  // searches within a byte per cell of the grid and within half the memory
  // that is free; else this many, at least 2, and every row for m or more.
  std::int32_t last_rows = 0;
  // Rows of the grid the search from the last row copies ahead of the rows
  // it has reached; at least 1. Tests make it tiny.
  std::int32_t copy_ahead = 128;
  // After every wave, check the whole state of the planes and lists (every
  // invariant that search/waves.h states) and throw std::logic_error naming
  // the first one broken. O(m W) a wave: for tests on small grids.
  bool verify_waves = false;
};

// Waves that each step ran, both searches' together: for the benchmark.
struct WaveCounts {
  std::int64_t per_cell = 0;
  std::int64_t bit_rows = 0;
};

Answer Lee(Grid& grid, LeeScratch& scratch, const LeeOptions& options = {}, WaveCounts* counts = nullptr);

}  // namespace kordavin
