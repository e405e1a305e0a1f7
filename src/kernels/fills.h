// fills.h - occluded fills along a 64-bit row word: the cells that slides
// along the row reach from seed cells, through open cells only.
//
// Contract, for seeds g and open cells p (bit k = column 64 w + k):
//   FillDown(g, p)   g plus every cell reachable from g by moving towards
//                    lower bits over cells of p only (g itself need not be in p);
//   FillUp(s, p)     for seeds s within p, s plus every cell of p reachable
//                    from s towards higher bits (one addition: a seed runs
//                    up through a run of p as a carry does);
//   FillDown4        FillDown in each of four 64-bit lanes (AVX2).
// Time: six doubling steps, one addition. Tested against a cell-by-cell
// walk, and FillDown4 against FillDown, in tests/kernels_test.cpp.
#pragma once

#include <cstdint>

#include "kernels/simd.h"

namespace kordavin::internal {

inline std::uint64_t FillDown(std::uint64_t g, std::uint64_t p) {
  g |= p & (g >> 1);
  p &= p >> 1;
  g |= p & (g >> 2);
  p &= p >> 2;
  g |= p & (g >> 4);
  p &= p >> 4;
  g |= p & (g >> 8);
  p &= p >> 8;
  g |= p & (g >> 16);
  p &= p >> 16;
  return g | (p & (g >> 32));
}

inline std::uint64_t FillUp(std::uint64_t s, std::uint64_t p) { return (p & ~(p + s)) | s; }

#ifdef KORDAVIN_X86
__attribute__((target("avx2"))) inline __m256i FillDown4(__m256i g, __m256i p) {
  for (int shift = 1; shift < 64; shift *= 2) {
    g = _mm256_or_si256(g, _mm256_and_si256(p, _mm256_srli_epi64(g, shift)));
    p = _mm256_and_si256(p, _mm256_srli_epi64(p, shift));
  }
  return g;
}
#endif

}  // namespace kordavin::internal
