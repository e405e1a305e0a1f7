// memory.h - the memory of one search, and the one place that decides which
// engine runs it: the narrow engine (search/narrow.h) or the wide one
// (search/waves.h, on LeeScratch).
//
// Contract: SearchMemory(m, n, options) chooses, once, the narrow engine
// for a grid of m x n cells that NarrowSize allows when options.narrow,
// else the wide engine, and allocates all that engine's memory beyond the
// grid, so that the search itself allocates nothing more (std::bad_alloc
// when it cannot be had). Lee (search/lee.h) runs the engine chosen here
// and reads no other rule for it. For() is the same for the programs, with
// the Failure DoesNotFit: they make the memory before they open the answer
// file, which a failure then leaves untouched. One memory, one search.
// The wide engine's second search, from the last row, allocates its own
// memory as it starts and does without it where it cannot be had.
// Memory: the narrow engine's rows (at most 1.2 MB), or the scratch
// (search/scratch.h: about 12 MB on a large grid).
// Tested through every engine comparison (tests/lee_test.cpp,
// tests/narrow_test.cpp: which sizes take which engine) and end to end
// under address-space limits (tests/e2e_test.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "grid.h"
#include "search/engine.h"
#include "search/narrow.h"
#include "search/scratch.h"

namespace kordavin::internal {

class SearchMemory {
 public:
  SearchMemory(std::int32_t m, std::int32_t n, const LeeOptions& options = {});
  static SearchMemory For(const std::string& file, std::int32_t m, std::int32_t n, const LeeOptions& options = {});

  // The one choice of engine: whether a search of an m x n grid with these
  // options takes the narrow engine (every door asks here, the module's
  // choice of when to let the GIL go too).
  static bool TakesNarrow(std::int32_t m, std::int32_t n, const LeeOptions& options = {}) {
    return options.narrow && NarrowSize(m, n);
  }
  // Whether the narrow engine runs the search: it only reads the grid.
  bool narrow() const { return narrow_; }
  // Made for a grid of this size and these options.
  bool Fits(const Grid& grid, const LeeOptions& options) const {
    return grid.m == m_ && grid.n == n_ && narrow_ == TakesNarrow(m_, n_, options);
  }
  // The narrow engine's memory (NarrowMemory), when narrow().
  Plane& narrow_rows() { return narrow_rows_; }
  // The wide engine's scratch, when not narrow().
  LeeScratch& scratch() { return scratch_; }

 private:
  std::int32_t m_, n_;
  bool narrow_;
  Plane narrow_rows_;
  LeeScratch scratch_;
};

}  // namespace kordavin::internal
