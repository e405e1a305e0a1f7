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
//   FillDown8, FillUpAcross8, FillDownAcross8, FillDownAcross8Gfni
//                    the same over eight lanes, 512 bits (AVX-512 F, BW,
//                    DQ and VL; the last also GFNI).
// Time: six doubling steps, one addition; the fills across lanes one
// addition and, where a fill runs out of a lane, a few instructions more,
// and the GFNI ones three reversals (two instructions each), where the
// doubling steps are 30 instructions in a chain of 18. Tested against a
// cell-by-cell walk, FillDown4 and FillDown8 against FillDown, and the
// fills across lanes against a walk over their 256 or 512 bits, in
// tests/kernels_test.cpp.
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
// Bits 0 to kLanes - 1 of x in reverse order (kLanes 4 or 8).
template <int kLanes>
inline unsigned ReverseLanes(unsigned x) {
  static_assert(kLanes == 4 || kLanes == 8);
  static constexpr std::uint8_t kReverse[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  if constexpr (kLanes == 4) {
    return kReverse[x & 15u];
  } else {
    return static_cast<unsigned>(kReverse[x & 15u] << 4) | kReverse[(x >> 4) & 15u];
  }
}
// The same with the lanes in the other order (a carry into the lane below),
// for masks of kLanes lanes.
template <int kLanes = 4>
inline unsigned CarriesIntoBelow(unsigned made, unsigned passes) {
  constexpr unsigned kAll = (1u << kLanes) - 1;
  return ReverseLanes<kLanes>(CarriesInto(ReverseLanes<kLanes>(made), ReverseLanes<kLanes>(passes)) & kAll);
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

// The 512-bit twins, for the AVX-512 row (F, BW, DQ and VL; the GFNI one
// only where HasGfni() too): the same fills over eight lanes, whose carries
// run in 8-bit masks.
#define KORDAVIN_AVX512_FILL __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"), always_inline))

KORDAVIN_AVX512_FILL inline __m512i FillDown8(__m512i g, __m512i p) {
  for (unsigned shift = 1; shift < 64; shift *= 2) {
    g = _mm512_or_si512(g, _mm512_and_si512(p, _mm512_srli_epi64(g, shift)));
    p = _mm512_and_si512(p, _mm512_srli_epi64(p, shift));
  }
  return g;
}

// As ReverseLaneBits, in each of eight lanes.
KORDAVIN_AVX512_FILL inline __m512i ReverseLaneBits8(__m512i x) {
  const __m512i reverse_byte_bits = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201ULL));
  __m512i bytes;
  asm("vgf2p8affineqb {$0, %[matrix], %[x], %[out]|%[out], %[x], %[matrix], 0}"
      : [out] "=v"(bytes)
      : [x] "v"(x), [matrix] "v"(reverse_byte_bits));
  const __m512i reverse_bytes =
      _mm512_broadcast_i32x4(_mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
  return _mm512_shuffle_epi8(bytes, reverse_bytes);
}

// As FillUpCarried, over eight lanes.
template <bool kUpTheLanes>
KORDAVIN_AVX512_FILL inline __m512i FillUpCarried8(__m512i s, __m512i p) {
  constexpr unsigned kOut = kUpTheLanes ? 0x7Fu : 0xFEu;  // the lanes with a lane to carry into
  const __m512i ones = _mm512_set1_epi64(-1);
  __m512i sum = _mm512_add_epi64(p, s);
  __m512i along = _mm512_or_si512(_mm512_andnot_si512(sum, p), s);
  const unsigned made = _mm512_movepi64_mask(along) & kOut;
  if (made != 0) {
    const unsigned passes = _mm512_cmpeq_epi64_mask(sum, ones);
    const unsigned into = kUpTheLanes ? CarriesInto(made, passes) & 0xFEu : CarriesIntoBelow<8>(made, passes) & 0x7Fu;
    sum = _mm512_mask_sub_epi64(sum, static_cast<__mmask8>(into), sum, ones);
    along = _mm512_or_si512(_mm512_andnot_si512(sum, p), s);
  }
  return along;
}

// FillUpAcross4 over the 512 bits of eight lanes.
KORDAVIN_AVX512_FILL inline __m512i FillUpAcross8(__m512i s, __m512i p) { return FillUpCarried8<true>(s, p); }

// FillDownAcross4 over the 512 bits of eight lanes.
KORDAVIN_AVX512_FILL inline __m512i FillDownAcross8(__m512i g, __m512i p) {
  __m512i along = FillDown8(g, p);
  const unsigned made = _mm512_test_epi64_mask(along, _mm512_set1_epi64(1)) & 0xFEu;
  if (made != 0) {
    // Lanes all open pass a carry on; those with a fill of their own made one.
    const unsigned passes = _mm512_cmpeq_epi64_mask(p, _mm512_set1_epi64(-1)) & ~made;
    const auto into = static_cast<__mmask8>(CarriesIntoBelow<8>(made, passes) & 0x7Fu);
    along = _mm512_or_si512(along, FillDown8(_mm512_maskz_and_epi64(into, _mm512_set1_epi64(INT64_MIN), p), p));
  }
  return along;
}

// FillDownAcross4Gfni over the 512 bits of eight lanes. Only where HasGfni().
KORDAVIN_AVX512_FILL inline __m512i FillDownAcross8Gfni(__m512i g, __m512i p) {
  return ReverseLaneBits8(FillUpCarried8<false>(ReverseLaneBits8(g), ReverseLaneBits8(p)));
}
#undef KORDAVIN_AVX512_FILL
#endif

}  // namespace kordavin::internal
