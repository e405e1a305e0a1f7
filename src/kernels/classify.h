// classify.h - the reader's byte kernels: where a row word ends, and which
// of 64 input bytes are '1' (blocked) and which are '#'.
//
// Contract: WordLength*(p, len) is the length of the run of non-whitespace
// bytes at the start of p[0, len), whitespace being the six bytes of
// IsSpace. Classify*(p) reads p[0, 64): bit k of `blocked` is p[k] == '1'
// and bit k of `hash` is p[k] == '#'. Each fast kernel gives exactly its
// portable twin's result; the reader reaches them through the kernel table
// (kernels/table.h).
// Time: one pass over the bytes. Tested against the portable twins on
// random bytes (tests/kernels_test.cpp) and through the reader with every
// kernel set (tests/read_test.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "grid.h"
#include "kernels/simd.h"

namespace kordavin::internal {

inline constexpr std::array<bool, 256> kIsSpace = [] {
  std::array<bool, 256> t{};
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

inline bool IsSpace(char c) { return kIsSpace[static_cast<unsigned char>(c)]; }

struct ByteMasks {
  std::uint64_t blocked;
  std::uint64_t hash;
};

// The open cells and the '#' cells of a row word's bytes p[0, len), len in
// [1, 64], bit k for byte k, from `classify` (one of the kernels below):
// bytes past p + len are never read (a row word may end a mapping) and
// their bits are 0.
struct CellMasks {
  std::uint64_t open;
  std::uint64_t hash;
};
inline CellMasks ClassifyCells(ByteMasks (*classify)(const char*), const char* p, std::size_t len) {
  char tail[64];
  if (len < 64) {
    std::memset(tail, 0, sizeof tail);
    std::memcpy(tail, p, len);
    p = tail;
  }
  const ByteMasks masks = classify(p);
  const std::uint64_t valid = LowBits(static_cast<std::int64_t>(len));
  return {~masks.blocked & valid, masks.hash & valid};
}

std::size_t WordLengthPortable(const char* p, std::size_t len);
ByteMasks ClassifyPortable(const char* p);

#ifdef KORDAVIN_X86
// 16 bytes at a time with SSE2, which every x86-64 processor has.
std::size_t WordLengthSse2(const char* p, std::size_t len);
// Only where the processor has AVX2.
__attribute__((target("avx2"))) ByteMasks ClassifyAvx2(const char* p);
#endif

}  // namespace kordavin::internal
