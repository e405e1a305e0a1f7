// route.h - one shortest route: the slides themselves, not only their number.
//
// Contract: FindRoute(grid, scratch, options, sink) answers as Lee does
// (search/lee.h), and when found also gives the route: V + 2 cells, a start
// in the first row, each stop, and a goal in the last row, each cell one
// slide from the one before (straight, over open cells, onto an open cell
// that is not '#'). The grid and scratch are used up as by Lee.
//
// How: the first row's waves of Lee (search/waves.h) on the calling thread,
// and after each wave its front's cells get their slide count modulo 3 in
// SlideCounts, 2 bits a cell. A wave that reaches the last row leaves the
// goal in its gains (Waves::GoalColumn). Then the route is walked back from
// the goal: a cell c reached with k >= 1 slides has, on one of its eight
// rays, a cell reached with k - 1 slides whose slide stops on c; and any
// counted cell p on a ray of c whose slide reaches c and whose count is
// k - 1 modulo 3 has exactly k - 1: at least k - 1, or c would have been
// reached sooner; and at most k + 1, because p is either a first-row start
// (count 0, so k = 1) or a stopping place, onto which the slide back from c
// stops over the same open cells. The first row's cells count 0 whatever
// they hold and whenever a slide reaches them: every one is a start.
//
// Cost: Lee's first-row search alone (no second search, no helper thread),
// plus O(cells of the fronts) for the counts and, for the walk back, the
// cells on the rays looked at: at most 8 max(m, n) a slide of the route.
// Memory: the grid and scratch, and 2 bits per padded cell.
// Tested by tests/route_test.cpp: on random, exhaustive and family grids
// the route has the plain waves' answer + 1 slides and passes CheckRoute.
#pragma once

#include <cstdint>
#include <vector>

#include "basics.h"
#include "grid.h"
#include "search/options.h"
#include "search/scratch.h"

namespace kordavin {

// Told each front of the search: the cells `bits` of word w of row i are
// first reached with `count` slides (0: the first row, all of it).
class FrontSink {
 public:
  virtual void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) = 0;

 protected:
  ~FrontSink() = default;
};

struct Route {
  Answer answer;
  std::vector<Position> cells;  // empty without a solution
};

// Throws std::bad_alloc when the counts' memory cannot be had.
Route FindRoute(Grid& grid, LeeScratch& scratch, const LeeOptions& options = {}, FrontSink* sink = nullptr);

// The counts plane: per cell 0 (not counted) or 1 + its slide count mod 3.
// Word w of a grid row owns two words of it, 32 cells each.
class SlideCounts {
 public:
  SlideCounts(std::int64_t m, std::int64_t W) : W2_(2 * W) {
    plane_.Allocate(static_cast<std::size_t>(m * W2_));
  }
  // The cells `bits` of word w of row i, none counted yet, have `count`.
  void Set(std::int64_t i, std::int64_t w, std::uint64_t bits, std::int32_t count) {
    const std::uint64_t code = static_cast<std::uint64_t>(count % 3 + 1);
    std::uint64_t* words = plane_.data() + i * W2_ + 2 * w;
    words[0] |= Spread(static_cast<std::uint32_t>(bits)) * code;
    words[1] |= Spread(static_cast<std::uint32_t>(bits >> 32)) * code;
  }
  unsigned Get(std::int64_t i, std::int64_t j) const {
    return static_cast<unsigned>(plane_.data()[i * W2_ + (j >> 5)] >> (2 * (j & 31))) & 3u;
  }
  static unsigned Code(std::int64_t count) { return static_cast<unsigned>(count % 3 + 1); }

 private:
  // Bit k of x to bit 2k.
  static std::uint64_t Spread(std::uint32_t x32) {
    std::uint64_t x = x32;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    x = (x | x << 8) & 0x00FF00FF00FF00FFull;
    x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | x << 2) & 0x3333333333333333ull;
    x = (x | x << 1) & 0x5555555555555555ull;
    return x;
  }

  std::int64_t W2_;
  Plane plane_;
};

}  // namespace kordavin
