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
//   FillDown4Gfni    the same for seeds within p, by FillUp on the lanes'
//                    bits reversed (GFNI; only where HasGfni());
//   CarryFillUp/Down a vector fill carried on across its lanes.
// Time: six doubling steps, one addition; FillDown4Gfni three reversals
// (two instructions each) and one addition, where the doubling steps are
// 30 instructions in a chain of 18. Tested against a cell-by-cell walk, and
// FillDown4 and FillDown4Gfni against FillDown, in tests/kernels_test.cpp.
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

// The bits of each 64-bit lane in reverse order: each byte's bits by GFNI's
// affine transform, then the bytes. Only where HasGfni(). The transform is
// written as its instruction rather than its intrinsic, which would need the
// caller built for GFNI: the AVX2 row is one template for processors with
// GFNI and without, and only its GFNI form (which kernels/table.cpp picks
// where HasGfni()) reaches this.
__attribute__((target("avx2"), always_inline)) inline __m256i ReverseLaneBits(__m256i x) {
  const __m256i reverse_byte_bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
  __m256i bytes;
  // In either assembler syntax the compiler may be set to.
  asm("vgf2p8affineqb {$0, %[matrix], %[x], %[out]|%[out], %[x], %[matrix], 0}"
      : [out] "=x"(bytes)
      : [x] "x"(x), [matrix] "x"(reverse_byte_bits));
  const __m256i reverse_bytes = _mm256_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_shuffle_epi8(bytes, reverse_bytes);
}
// FillDown4(g, p) for g within p: going down a lane is going up its bits
// reversed, where one addition fills (FillUp).
__attribute__((target("avx2"), always_inline)) inline __m256i FillDown4Gfni(__m256i g, __m256i p) {
  const __m256i rg = ReverseLaneBits(g), rp = ReverseLaneBits(p);
  return ReverseLaneBits(_mm256_or_si256(_mm256_andnot_si256(_mm256_add_epi64(rp, rg), rp), rg));
}
#endif

}  // namespace kordavin::internal
