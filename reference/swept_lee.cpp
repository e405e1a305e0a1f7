// swept_lee.cpp - the per-cell search with one swept bit per (cell,
// direction). See swept_lee.h for the contract.
//
// Why a slide may stop at a cell already swept in its own direction: the
// slide that swept it walked on from there over every open cell up to the
// same wall, since walls never change, and recorded each unrecorded open cell
// on the way (or ended the search on a goal). So walking on would record
// nothing: the cells recorded in each wave, their order and the answer are
// those of the plain waves, yet every (cell, direction) is walked at most once.
#include "swept_lee.h"

#include <algorithm>

namespace kordavin::internal {

int SweptLee(ByteGrid& s) {
  s.K = 0;
  for (std::int32_t j = 0; j < s.n; ++j) s.c1[static_cast<std::size_t>(s.K++)] = {0, j};
  s.V = -1;
  const auto width = static_cast<std::size_t>(s.n);
  while (s.K > 0) {
    ++s.V;
    s.L = 0;
    for (std::int32_t idx = 0; idx < s.K; ++idx) {
      const Position p = s.c1[static_cast<std::size_t>(idx)];
      for (int dir = 0; dir < 8; ++dir) {
        const auto bit = static_cast<std::uint8_t>(1u << dir);
        std::int32_t in = p.i + di[static_cast<std::size_t>(dir)];
        std::int32_t jn = p.j + dj[static_cast<std::size_t>(dir)];
        while (OK(s, in, jn)) {
          const std::size_t at = static_cast<std::size_t>(in) * width + static_cast<std::size_t>(jn);
          if (s.swept[at] & bit) break;
          s.swept[at] |= bit;
          if (s.a[at] != '#') {
            if (in == s.m - 1) return 1;
            s.a[at] = '#';
            s.c2[static_cast<std::size_t>(s.L++)] = {in, jn};
          }
          in += di[static_cast<std::size_t>(dir)];
          jn += dj[static_cast<std::size_t>(dir)];
        }
      }
    }
    s.K = s.L;
    std::copy_n(s.c2.begin(), s.L, s.c1.begin());
  }
  return 0;
}

}  // namespace kordavin::internal
