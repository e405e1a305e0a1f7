// lee.h - the program's slide search on bit rows (grid.h).
//
// Contract: Lee(g) returns 1 when some slide sequence from the first row
// reaches an open cell of the last row that is not '#', with g.V = the fewest
// slides minus one, and 0 when none does (g.V is then the last wave run
// from the first row, -1 when no wave ran). Every cell of the first row is a start, whatever it
// holds; a slide passes over open cells ('#' included) and may stop on any
// open cell that is not '#'. The answer is the plain wave search's on every
// grid (plain_waves.h), which the tests check.
//
// Each wave takes one of two steps, chosen by the size of its front:
//   per-cell  walks each slide of each front cell through the bit planes;
//   bit rows  carries the whole front a machine word of cells at a time,
//             row to row for the vertical and diagonal directions and along
//             each row for the horizontal ones.
// The per-cell step runs while |front| * (cells walked per front cell, as
// measured on the last per-cell wave) <= cells_per_word * (rows spanned by
// the front) * W, comparing the work of the two; 0 forces the bit rows on
// every wave, infinity the per-cell step (while the front fits in the lists).
// On a grid without '#', the rows of a bit-row pass that hold or receive the
// front take four words at a time with AVX2 where the processor has it
// (chosen at run time; portable_passes forces the word-by-word loop).
//
// On a grid without '#' a second search may run beside this one, from the
// open cells of the last row, one wave for each wave of the first (Ends).
// A slide can be taken back the way it came, so that search finds each
// cell's distance to the last row; the two stop when a cell of one's newest
// wave is recorded by the other, and the distances add up to the answer
// (lee.cpp argues it). With two threads the waves of the two run at the
// same time, which roughly halves the time of grids whose waves are large.
// The second search covers the last rows only, as many as the memory budget
// allows (bottom_rows), and copies them from the grid as it reaches them
// (bottom_ahead); when its slides reach the first row it holds, it starts
// over with all of them copied, or, when it has them all, it stops and the
// first search goes on alone.
//
// Cost: a per-cell wave walks each (cell, direction) at most once, a bit-row
// wave reads each word of the rows it spans or carries slides into twice.
// Memory: the words of grid.h, three rows of carries, and two lists of at
// most kListCapacity positions and of word notes (about 12 MB), all
// allocated by Read (AllocateSearch); the search from the last row
// allocates its own (four words per word position of its rows, with the
// first search's planes at most a byte per cell of the instance).
// Tested by tests/lee_test.cpp: each step forced on its own and the switching
// engine, with and without AVX2, from the first row and from both ends (in
// turn, on two threads, over all rows and over a few), against the plain
// waves and a reference, on random grids at widths around the word size and
// around groups of four words, on every small grid, and on the benchmark
// families (tests/families_test.cpp); the two threads also under
// ThreadSanitizer (make tsan).
#pragma once

#include <cstddef>
#include <limits>

#include "grid.h"

namespace kordavin {

inline constexpr std::size_t kListCapacity = std::size_t{1} << 18;

// Which searches run: the one from the first row, and beside it, on a grid
// without '#', one from the open cells of the last row.
// A grid with '#' always takes the first row's alone.
enum class Ends {
  kAuto,          // kBothThreaded for grids of kBothEndsFrom padded cells or more, where
                  // the process may use two processors and the budget of bottom_rows
                  // covers at least half the rows; else kFirstRow
  kFirstRow,      // the first row's alone
  kBoth,          // both, on the calling thread, the last row's waves after the first's
  kBothThreaded,  // both, the last row's waves on a second thread beside the first's
};
inline constexpr double kBothEndsFrom = 1 << 20;

struct LeeOptions {
  double cells_per_word = 0.5;
  // Positions the per-cell lists may hold (at most kListCapacity); a front
  // that does not fit takes the bit rows. Tests make it tiny.
  std::size_t list_capacity = kListCapacity;
  // The bit-row passes of a grid without '#' take four words at a time with
  // AVX2 where the processor has it (PassesHaveAvx2); true keeps them to the
  // portable word-by-word loop, which tests compare with it.
  bool portable_passes = false;
  Ends ends = Ends::kAuto;
  // From both ends, the search from the last row takes a wave beside the
  // first row's only when that takes at least this many steps (cells walked
  // or words passed; with kBothThreaded, on the second thread); 0: always.
  double parallel_work = 1 << 14;
  // Rows the search from the last row covers (at least 2, at most m); 0: as
  // many as fit in a byte per cell with the first row's search and in half
  // the memory that is free.
  std::int32_t bottom_rows = 0;
  // Rows of the grid the search from the last row copies ahead of the rows
  // it has reached (at least 1). Tests make it tiny.
  std::int32_t bottom_ahead = 128;
};
// True where the processor has AVX2, so that the passes may use it.
bool PassesHaveAvx2();

inline constexpr double kAlwaysPerCell = std::numeric_limits<double>::infinity();
inline constexpr double kAlwaysBitRows = 0.0;

// Allocates the search planes and lists for a grid that Read has filled.
void AllocateSearch(Grid& g);

// 1 when (i, j) lies in the grid and is open.
inline int OK(const Grid& g, std::int64_t i, std::int64_t j) {
  if (i < 0 || i >= g.m || j < 0 || j >= g.n) return 0;
  return g.Open(i, j);
}

int Lee(Grid& g, const LeeOptions& options = {});

}  // namespace kordavin
