// plain_waves.cpp - see plain_waves.h.
#include "plain_waves.h"

#include <algorithm>

#include "swept_lee.h"  // OK, di, dj

namespace kordavin::internal {

// Both functions search the byte grid breadth-first, starting from the whole first row and sliding
// in eight directions until OK meets a wall or the edge. PlainLee marks the caller's grid and
// stops at the first usable last-row cell. PlainCounts marks a private copy and goes on until a
// wave records nothing.
int PlainLee(ByteGrid& s) {
  s.K = 0;
  for (std::int32_t j = 0; j < s.n; ++j) s.c1[static_cast<std::size_t>(s.K++)] = {0, j};
  s.V = -1;
  while (s.K > 0) {
    ++s.V;
    s.L = 0;
    for (std::int32_t idx = 0; idx < s.K; ++idx) {
      const Position p = s.c1[static_cast<std::size_t>(idx)];
      for (std::size_t dir = 0; dir < 8; ++dir) {
        for (std::int32_t in = p.i + di[dir], jn = p.j + dj[dir]; OK(s, in, jn); in += di[dir], jn += dj[dir]) {
          char& c = s.cell(in, jn);
          // This comes before the last-row test, so a '#' in the last row is passed over and never
          // ends the search.
          if (c == '#') continue;
          if (in == s.m - 1) return 1;
          c = '#';
          // The mark above keeps a cell from being appended twice, which bounds L by the capacity
          // of c2.
          s.c2[static_cast<std::size_t>(s.L++)] = {in, jn};
        }
      }
    }
    s.K = s.L;
    std::copy_n(s.c2.begin(), s.L, s.c1.begin());
  }
  return 0;
}

std::vector<std::int32_t> PlainCounts(const ByteGrid& grid) {
  ByteGrid s;  // the cells alone, marked as the waves record them
  s.m = grid.m;
  s.n = grid.n;
  s.a = grid.a;
  const std::size_t n = static_cast<std::size_t>(s.n);
  std::vector<std::int32_t> counts(static_cast<std::size_t>(s.m) * n, -1);
  std::vector<Position> front, next;
  // With no rows `counts` is empty, so the first-row writes must be skipped.
  for (std::int32_t j = 0; j < s.n && s.m > 0; ++j) {
    counts[static_cast<std::size_t>(j)] = 0;
    front.push_back({0, j});
  }
  for (std::int32_t wave = 0; !front.empty(); ++wave) {
    next.clear();
    for (const Position p : front) {
      for (std::size_t dir = 0; dir < 8; ++dir) {
        for (std::int32_t in = p.i + di[dir], jn = p.j + dj[dir]; OK(s, in, jn); in += di[dir], jn += dj[dir]) {
          char& c = s.cell(in, jn);
          if (c == '#') continue;
          c = '#';
          std::int32_t& count = counts[static_cast<std::size_t>(in) * n + static_cast<std::size_t>(jn)];
          // Starts are not marked '#', so a slide can still record one; its 0 must survive.
          if (count < 0) count = wave + 1;
          next.push_back({in, jn});
        }
      }
    }
    front.swap(next);
  }
  return counts;
}

}  // namespace kordavin::internal
