// fills.h - occluded fills along a 64-bit row word: the cells that slides
// along the row reach from seed cells, through open cells only.
//
// Contract, for seeds g and open cells p (bit k = column 64 w + k):
//   FillDown(g, p)   g plus every cell reachable from g by moving towards
//                    lower bits over cells of p only (g itself need not be in p);
//   FillUp(s, p)     for seeds s within p, s plus every cell of p reachable
//                    from s towards higher bits (one addition: a seed runs
//                    up through a run of p as a carry does);
//   FillDown4        FillDown in each of four 64-bit lanes (AVX2);
//   CarryFillUp/Down a vector fill carried on across its lanes.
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

// A vector row's fill along the row, lane by lane where it ran out of a
// lane (a[] the fill of each lane alone, p[] the open cells, f[] the front
// words): up, lanes 1 to count - 1, each seeded from the one below, lane 0
// as it is; down, lanes top - 1 to 0, each from the one above, lane top
// (which holds the fill that comes in) as it is.
inline void CarryFillUp(std::uint64_t* a, const std::uint64_t* p, const std::uint64_t* f, int count) {
  for (int lane = 1; lane < count; ++lane) {
    a[lane] = FillUp(((f[lane] << 1) | ((a[lane - 1] | f[lane - 1]) >> 63)) & p[lane], p[lane]);
  }
}
inline void CarryFillDown(std::uint64_t* a, const std::uint64_t* p, const std::uint64_t* f, int top) {
  for (int lane = top - 1; lane >= 0; --lane) {
    a[lane] = FillDown(((f[lane] >> 1) | (((a[lane + 1] | f[lane + 1]) & 1) << 63)) & p[lane], p[lane]);
  }
}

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
