// swept_lee.h - the per-cell search on a byte grid, with one swept bit per
// (cell, direction). The program searches bit rows instead (search/lee.h); this
// search is kept for the benchmark's per-cell column and as a second engine
// that the tests hold to the plain waves record for record.
//
// Contract: SweptLee(s) returns 1 when a slide reaches an open, unrecorded cell of
// the last row, with s.V = that slide count minus one, and 0 when the waves
// run dry (s.V = -1 when there was no start at all, n = 0). Every cell of the
// first row is a start, whatever it holds. A slide passes over open cells
// ('#' included) and records every open cell it walks onto that is not '#'
// yet, by writing '#' into it and appending it to the next wave.
// Needs the capacities that ReadBytes gives c1 and c2; allocates nothing.
//
// Cost: O(8 m n) time: each (cell, direction) is walked at most once.
// Tested against two independent references (tests/reference.h and
// plain_waves.h) on random and on all small grids (tests/lee_test.cpp).
#pragma once

#include <cstdint>

#include "byte_grid.h"
#include "directions.h"

namespace kordavin::internal {

// 1 when (i, j) lies in the grid and is not blocked.
inline int OK(const ByteGrid& s, std::int32_t i, std::int32_t j) {
  if (i < 0 || i >= s.m || j < 0 || j >= s.n) return 0;
  return s.a[static_cast<std::size_t>(i) * static_cast<std::size_t>(s.n) + static_cast<std::size_t>(j)] != '1';
}

int SweptLee(ByteGrid& s);

}  // namespace kordavin::internal
