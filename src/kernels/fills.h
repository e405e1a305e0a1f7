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
//   FillUpAcross4    FillUp of four lanes as one 256-bit word (AVX2);
//   FillDownAcross4  FillDown of four lanes as one 256-bit word, for seeds
//                    within p (AVX2), and FillDownAcross4Gfni the same by
//                    FillUp on the bits reversed (AVX2 and GFNI; only where
//                    HasGfni());
//   CarryFillUp/Down a vector fill carried on across its lanes, lane by lane.
// Time: six doubling steps, one addition; the 256-bit fills one addition
// and, where a fill runs out of a lane, a few instructions more, and
// FillDownAcross4Gfni three reversals (two instructions each), where the
// doubling steps are 30 instructions in a chain of 18. Tested against a
// cell-by-cell walk, FillDown4 against FillDown and the 256-bit fills
// against a walk over the 256 bits, in tests/kernels_test.cpp.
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
// The lanes that a carry enters, as a 4-bit mask (bit k: lane k), from the
// lanes that made one of their own (`made`, into the lane above) and those,
// none of them in `made`, that pass one on (`passes`: a carry that enters
// goes on out): a lane receives one from the lane below that made one, or
// from below through lanes that pass it, which adding `made`, moved up a
// lane, to `passes` finds as one 4-bit addition does.
inline unsigned CarriesInto(unsigned made, unsigned passes) { return ((made << 1) + passes) ^ passes; }
// The same with the lanes in the other order (a carry into the lane below).
inline unsigned CarriesIntoBelow(unsigned made, unsigned passes) {
  static constexpr std::uint8_t kReverse[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  return kReverse[CarriesInto(kReverse[made], kReverse[passes]) & 15u];
}

// All ones in each lane whose bit is set in `lanes` (bits 0 to 3), else 0.
__attribute__((target("avx2"), always_inline)) inline __m256i LaneMask(unsigned lanes) {
  const __m256i lane_bits = _mm256_set_epi64x(8, 4, 2, 1);
  return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(static_cast<long long>(lanes)), lane_bits), lane_bits);
}
// Adds 1 to each lane of `sum` whose bit is set in `lanes`.
__attribute__((target("avx2"), always_inline)) inline __m256i AddOneIn(__m256i sum, unsigned lanes) {
  return _mm256_sub_epi64(sum, LaneMask(lanes));
}

// FillUp in each lane, for seeds s within p, then carried on across the
// lanes: up them (kUpTheLanes: out of a lane's top into the bottom of the
// lane above) or down them (into the bottom of the lane below). A lane's
// fill reached its top exactly where its addition carried out; where one
// did (rare on most rows), each lane that a carry enters (CarriesInto: a
// lane whose sum is all ones had p all ones and no seed, and passes a
// carry on) adds it and fills again.
template <bool kUpTheLanes>
__attribute__((target("avx2"), always_inline)) inline __m256i FillUpCarried(__m256i s, __m256i p) {
  constexpr unsigned kOut = kUpTheLanes ? 7u : 14u;  // the lanes with a lane to carry into
  __m256i sum = _mm256_add_epi64(p, s);
  __m256i along = _mm256_or_si256(_mm256_andnot_si256(sum, p), s);
  const unsigned made = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(along))) & kOut;
  if (made != 0) {
    const auto passes =
        static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(sum, _mm256_set1_epi64x(-1)))));
    const unsigned into = kUpTheLanes ? CarriesInto(made, passes) & 14u : CarriesIntoBelow(made, passes) & 7u;
    sum = AddOneIn(sum, into);
    along = _mm256_or_si256(_mm256_andnot_si256(sum, p), s);
  }
  return along;
}

// FillUp of the four lanes as one 256-bit word (lane 0 lowest), for seeds
// s within p: a fill that runs out of the top of a lane goes on from the
// bottom of the one above, as one addition carries.
__attribute__((target("avx2"), always_inline)) inline __m256i FillUpAcross4(__m256i s, __m256i p) {
  return FillUpCarried<true>(s, p);
}

// FillDown of the four lanes as one 256-bit word, for seeds g within p: a
// fill that runs out of the bottom of a lane goes on from the top of the
// one below. By doubling steps in each lane; where a fill ran out of a
// lane's bottom (rare on most rows), the lanes it enters (CarriesIntoBelow:
// a lane all open passes it on) are filled again from their tops.
__attribute__((target("avx2"), always_inline)) inline __m256i FillDownAcross4(__m256i g, __m256i p) {
  __m256i along = FillDown4(g, p);
  const auto made = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_slli_epi64(along, 63)))) & 14u;
  if (made != 0) {
    // Lanes all open pass a carry on; those with a fill of their own made one.
    const auto open_lanes =
        static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(p, _mm256_set1_epi64x(-1)))));
    const unsigned passes = open_lanes & ~made;
    const __m256i tops = _mm256_and_si256(
        _mm256_and_si256(LaneMask(CarriesIntoBelow(made, passes) & 7u), _mm256_set1_epi64x(INT64_MIN)), p);
    along = _mm256_or_si256(along, FillDown4(tops, p));
  }
  return along;
}

// The same where the processor has GFNI: going down a lane is going up its
// bits reversed, where one addition fills; the carries then run down the
// lanes. Only where HasGfni().
__attribute__((target("avx2"), always_inline)) inline __m256i FillDownAcross4Gfni(__m256i g, __m256i p) {
  return ReverseLaneBits(FillUpCarried<false>(ReverseLaneBits(g), ReverseLaneBits(p)));
}
#endif

}  // namespace kordavin::internal
