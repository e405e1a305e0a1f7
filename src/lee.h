// lee.h - the program's slide search on bit rows (grid.h).
//
// Contract: Lee(g) returns 1 when some slide sequence from the first row
// reaches an open cell of the last row that is not '#', with g.V = the fewest
// slides minus one, and 0 when none does (g.V is then the last wave run,
// -1 when no wave ran). Every cell of the first row is a start, whatever it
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
// Cost: a per-cell wave walks each (cell, direction) at most once, a bit-row
// wave reads each word of the rows it spans or carries slides into twice.
// Memory: the words of grid.h, three rows of carries, and two lists of at
// most kListCapacity positions and of word notes (about 12 MB), all
// allocated by Read (AllocateSearch), none by Lee.
// Tested by tests/lee_test.cpp: each step forced on its own and the switching
// engine, with and without AVX2, against the plain waves and a reference, on
// random grids at widths around the word size and around groups of four
// words, on every small grid, and on the benchmark families
// (tests/families_test.cpp).
#pragma once

#include <cstddef>
#include <limits>

#include "grid.h"

namespace kordavin {

inline constexpr std::size_t kListCapacity = std::size_t{1} << 18;

struct LeeOptions {
  double cells_per_word = 0.5;
  // Positions the per-cell lists may hold (at most kListCapacity); a front
  // that does not fit takes the bit rows. Tests make it tiny.
  std::size_t list_capacity = kListCapacity;
  // The bit-row passes of a grid without '#' take four words at a time with
  // AVX2 where the processor has it (PassesHaveAvx2); true keeps them to the
  // portable word-by-word loop, which tests compare with it.
  bool portable_passes = false;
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
