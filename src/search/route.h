// route.h - one shortest route: the slides themselves, not only their number.
//
// Contract: FindRoute(grid, scratch, options, sink) answers as Lee does
// (search/lee.h), and when found also gives the route: V + 2 cells, a start
// in the first row, each stop, and a goal in the last row, each cell one
// slide from the one before (straight, over open cells, onto an open cell
// that is not '#'). The grid and scratch are used up as by Lee. `sink`, if
// given, is told every front of the first row's search, which then runs
// alone (so that its fronts reach the answer's wave).
//
// How: Lee's searches, each telling its fronts to a SlideCounts, which keeps
// each cell's slide count from the search's start row modulo 3, in 2 bits.
// Lee says where it found the answer: the goal, or a cell where the search
// from the first row met the one from the last. From there the route is
// walked a slide at a time, back to the first row on the first search's
// counts and on to the last row on the last search's. A stopping place c
// whose count from a search's start row is k >= 1 has, on one of its eight
// rays over open cells, a cell p counted k - 1 one slide from it; and any
// cell p counted k - 1 modulo 3 on such a ray has exactly k - 1: either p
// is a start of the first row (count 0, and its slide reaches c, so k = 1),
// or p and c are stopping places, so that the slide between them goes
// either way over the same open cells, and their counts differ by at most
// one. Every cell of the first row counts 0 whatever it holds (every one
// is a start); from the last row, its stopping places do.
//
// Cost: Lee's (both searches where Lee runs both), plus O(cells of the
// fronts) for the counts and, for the walk, the cells on the rays looked
// at: the row's rays a word at a time, the others a cell at a time, at most
// 6 max(m, n) a slide. Memory: 2 bits per padded cell for each search's
// counts (the last row's only over the rows it may reach).
// Tested by tests/route_test.cpp: on random, exhaustive and family grids,
// in every engine form, the route has the plain waves' answer + 1 slides
// and passes CheckRoute, which shares no code with the search.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "basics.h"
#include "grid.h"
#include "search/front_sink.h"
#include "search/options.h"
#include "search/scratch.h"

namespace kordavin {

struct Route {
  Answer answer;
  std::vector<Position> cells;  // empty without a solution
};

// What the route needs beyond the search's memory and could not have: the
// first row's slide counts, or the route's cells. what() says which, and
// how much, for the user.
class RouteOutOfMemory : public std::bad_alloc {
 public:
  explicit RouteOutOfMemory(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// Sinks that are told the fronts of the first row's search and of the last
// row's, beside the counts, without changing which searches run (a
// progress display); either may be null. The last row's is told on the
// thread that runs its waves.
struct FrontWatch {
  FrontSink* first = nullptr;
  FrontSink* last = nullptr;
};

// Throws RouteOutOfMemory, and std::logic_error where the walk could not go
// on (a fault of the program, never of the grid: it would otherwise loop).
Route FindRoute(Grid& grid, LeeScratch& scratch, const LeeOptions& options = {}, FrontSink* sink = nullptr,
                FrontWatch watch = {});

// Slide counts modulo 3 of the cells of the instance's rows [origin, m): per
// cell 0 (not counted) or 1 + count mod 3, 2 bits; word w of a grid row owns
// two words, 32 cells each. Rows outside read as not counted.
class SlideCounts final : public FrontSink {
 public:
  SlideCounts(std::int64_t m, std::int64_t W, std::int64_t origin = 0) : origin_(origin), rows_(m - origin), W2_(2 * W) {
    plane_.Allocate(static_cast<std::size_t>(rows_ * W2_));
  }
  // The cells `bits` of word w of row i, none counted yet or counted the
  // same, have `count`.
  void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) override {
    const std::uint64_t code = Code(count);
    std::uint64_t* words = Words(i, w);
    words[0] |= Spread(static_cast<std::uint32_t>(bits)) * code;
    words[1] |= Spread(static_cast<std::uint32_t>(bits >> 32)) * code;
  }
  void Prefetch(std::int64_t i, std::int64_t w) const override { __builtin_prefetch(Words(i, w)); }

  bool Holds(std::int64_t i) const { return i >= origin_ && i < origin_ + rows_; }
  unsigned Get(std::int64_t i, std::int64_t j) const {
    return Holds(i) ? static_cast<unsigned>(Words(i, j >> 6)[(j >> 5) & 1] >> (2 * (j & 31))) & 3u : 0u;
  }
  // The cells of word w of row i whose entry is `code`, as a word of bits.
  std::uint64_t Match(std::int64_t i, std::int64_t w, unsigned code) const {
    if (!Holds(i)) return 0;
    const std::uint64_t* words = Words(i, w);
    const std::uint64_t pattern = 0x5555555555555555ull * code;
    auto half = [pattern](std::uint64_t x) {
      x ^= pattern;  // a matching cell's two bits are now 00
      return Gather(~(x | x >> 1) & 0x5555555555555555ull);
    };
    return half(words[0]) | half(words[1]) << 32;
  }
  static unsigned Code(std::int64_t count) { return static_cast<unsigned>(count % 3 + 1); }
  // The code of the count one less.
  static unsigned Before(unsigned code) { return code == 1 ? 3 : code - 1; }

 private:
  std::uint64_t* Words(std::int64_t i, std::int64_t w) const { return plane_.data() + (i - origin_) * W2_ + 2 * w; }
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
  // Bit 2k of x to bit k: Spread undone.
  static std::uint64_t Gather(std::uint64_t x) {
    x &= 0x5555555555555555ull;
    x = (x | x >> 1) & 0x3333333333333333ull;
    x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | x >> 4) & 0x00FF00FF00FF00FFull;
    x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
    x = (x | x >> 16) & 0x00000000FFFFFFFFull;
    return x;
  }

  std::int64_t origin_, rows_, W2_;
  Plane plane_;
};

}  // namespace kordavin
