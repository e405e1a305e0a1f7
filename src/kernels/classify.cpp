// classify.cpp - see classify.h.
#include "kernels/classify.h"

namespace kordavin::internal {

// The result is len when no byte is whitespace; ParseInstance then carries the word on into the
// next window.
std::size_t WordLengthPortable(const char* p, std::size_t len) {
  std::size_t k = 0;
  while (k < len && !IsSpace(p[k])) ++k;
  return k;
}

ByteMasks ClassifyPortable(const char* p) {
  std::uint64_t blocked = 0, hash = 0;
  for (unsigned k = 0; k < 64; ++k) {
    // Widened before the shift, as k reaches 63.
    blocked |= static_cast<std::uint64_t>(p[k] == '1') << k;
    hash |= static_cast<std::uint64_t>(p[k] == '#') << k;
  }
  return {blocked, hash};
}

#ifdef KORDAVIN_X86
std::size_t WordLengthSse2(const char* p, std::size_t len) {
  std::size_t k = 0;
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i four = _mm_set1_epi8(4);  // '\t' .. '\r' is 9 .. 13
  for (; k + 16 <= len; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    // The subtraction wraps, so a byte below '\t' lands far above 4: 8 becomes 255.
    const __m128i t = _mm_sub_epi8(x, tab);  // 0 .. 4 for '\t' .. '\r'
    // min(t, 4) == t is an unsigned t <= 4; SSE2's ordered byte comparisons are signed and would
    // take 255 for -1.
    const __m128i ws = _mm_or_si128(_mm_cmpeq_epi8(x, space), _mm_cmpeq_epi8(_mm_min_epu8(t, four), t));
    const int mask = _mm_movemask_epi8(ws);
    // __builtin_ctz is undefined for 0, hence the test; with k = 16, mask 0b1000 gives 19.
    if (mask != 0) return k + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  // Under 16 bytes remain, so another full load would read past p + len.
  return k + WordLengthPortable(p + k, len - k);
}

__attribute__((target("avx2"))) ByteMasks ClassifyAvx2(const char* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i one = _mm256_set1_epi8('1');
  const __m256i hash = _mm256_set1_epi8('#');
  // movemask returns an int, negative when byte 31 matches; the cast stops its sign from filling
  // bits 32 .. 63 when widened.
  const auto b_lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, one)));
  const auto b_hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, one)));
  const auto h_lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, hash)));
  const auto h_hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, hash)));
  return {b_lo | std::uint64_t{b_hi} << 32, h_lo | std::uint64_t{h_hi} << 32};
}
#endif

}  // namespace kordavin::internal
