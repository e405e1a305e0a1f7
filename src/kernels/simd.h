// simd.h - whether x86 vector code is built, and whether the processor can
// run it; the kernel table (kernels/table.h) decides by these which kernels
// run.
//
// Contract: KORDAVIN_X86 is defined on x86-64 only (the kernels move 64-bit
// lanes to and from general registers), and there <immintrin.h> is included.
// Every AVX2 function carries __attribute__((target("avx2"))) and is reached
// only through a kernel table that HasAvx2() allows, so the build itself
// stays portable (baseline x86-64) and one binary serves every processor.
// Without KORDAVIN_X86 only the portable kernels are built, and HasAvx2()
// is false.
//
// Also the lane moves shared by the AVX2 kernels. Tested through the kernels
// that use them (tests/kernels_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#define KORDAVIN_X86 1
#endif

namespace kordavin::internal {

// True where the processor has AVX2 (asked once).
inline bool HasAvx2() {
#ifdef KORDAVIN_X86
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

// True where the processor has the AVX-512 that the 512-bit row needs:
// F, BW, DQ and VL (asked once).
inline bool HasAvx512() {
#ifdef KORDAVIN_X86
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  return has;
#else
  return false;
#endif
}

// True where the processor has GFNI, whose affine byte transform reverses
// the bits of each byte in one instruction (asked once).
inline bool HasGfni() {
#ifdef KORDAVIN_X86
  static const bool has = __builtin_cpu_supports("gfni");
  return has;
#else
  return false;
#endif
}

// A short wait inside a spin loop (a pause where the processor has one).
inline void SpinPause() {
#ifdef KORDAVIN_X86
  _mm_pause();
#endif
}

#ifdef KORDAVIN_X86
// [a.3, b.0, b.1, b.2]: b's lanes moved one up, a's last lane below them.
__attribute__((target("avx2"))) inline __m256i LanesUp(__m256i a, __m256i b) {
  return _mm256_alignr_epi8(b, _mm256_permute2x128_si256(a, b, 0x21), 8);
}
// [b.1, b.2, b.3, c.0]: b's lanes moved one down, c's first lane above them.
__attribute__((target("avx2"))) inline __m256i LanesDown(__m256i b, __m256i c) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(b, c, 0x21), b, 8);
}
// The words p[0], p[kN], p[2 kN], p[3 kN]: one slot of four interleaved word
// positions. Built in registers: four scalar stores read back as one vector
// would stall the load.
template <int kN>
__attribute__((target("avx2"))) inline __m256i EveryNth(const std::uint64_t* p) {
  constexpr std::ptrdiff_t N = kN;
  const __m128i lo = _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(p[0])), static_cast<long long>(p[N]), 1);
  const __m128i hi =
      _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(p[2 * N])), static_cast<long long>(p[3 * N]), 1);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}
// [x, 0, 0, 0] and [0, 0, 0, x].
__attribute__((target("avx2"))) inline __m256i InLane0(std::uint64_t x) {
  return _mm256_zextsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(x)));
}
__attribute__((target("avx2"))) inline __m256i InLane3(std::uint64_t x) {
  return _mm256_permute4x64_epi64(InLane0(x), 0x3F);
}
// Bit k of the result: lane k is zero.
__attribute__((target("avx2"))) inline unsigned ZeroLanes(__m256i v) {
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(v, _mm256_setzero_si256()))));
}
#endif

}  // namespace kordavin::internal
