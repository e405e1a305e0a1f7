// classify.cpp - see classify.h.
#include "classify.h"

#include "simd.h"

namespace kordavin {

// Turns 64 bytes into two bit masks, one for '1' and one for '#', with a plain loop or with AVX2
// compares. Callers reach a kernel through one shared function pointer, chosen on first use and
// replaceable through UseClassifier.
ByteMasks ClassifyPortable(const char* p) {
  std::uint64_t blocked = 0, hash = 0;
  for (unsigned k = 0; k < 64; ++k) {
    blocked |= static_cast<std::uint64_t>(p[k] == '1') << k;
    hash |= static_cast<std::uint64_t>(p[k] == '#') << k;
  }
  return {blocked, hash};
}

#ifdef KORDAVIN_X86
namespace {
// Only this function is compiled for AVX2, so its address is handed out only after HasAvx2 agrees.
__attribute__((target("avx2"))) ByteMasks ClassifyAvx2Kernel(const char* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i one = _mm256_set1_epi8('1');
  const __m256i hash = _mm256_set1_epi8('#');
  // movemask returns a signed int: a match at byte 31 makes it negative, and widening it without
  // this cast would set bits 32 to 63 too.
  const auto b_lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, one)));
  const auto b_hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, one)));
  const auto h_lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, hash)));
  const auto h_hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, hash)));
  // Byte 40 is byte 8 of the high half, so its bit 8 moves to bit 40.
  return {b_lo | std::uint64_t{b_hi} << 32, h_lo | std::uint64_t{h_hi} << 32};
}
}  // namespace
#endif

ClassifyFn ClassifyAvx2() {
#ifdef KORDAVIN_X86
  if (HasAvx2()) return ClassifyAvx2Kernel;
#endif
  return nullptr;
}

namespace {
ClassifyFn& Active() {
  static ClassifyFn active = ClassifyAvx2() != nullptr ? ClassifyAvx2() : ClassifyPortable;
  return active;
}
}  // namespace

ClassifyFn ActiveClassifier() { return Active(); }
void UseClassifier(ClassifyFn fn) { Active() = fn; }

}  // namespace kordavin
