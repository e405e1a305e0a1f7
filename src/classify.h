// classify.h - the reader's byte kernels: which of 64 input bytes are '1'
// (blocked) and which are '#'.
//
// Contract: for p[0, 64), bit k of `blocked` is p[k] == '1' and bit k of
// `hash` is p[k] == '#'. The AVX2 kernel gives exactly the portable one's
// masks (tests/kernels_test.cpp compares them on random blocks); the reader
// takes the AVX2 one where the processor has it, and tests may force either.
// Time: one pass over 64 bytes.
#pragma once

#include <cstdint>

namespace kordavin {

struct ByteMasks {
  std::uint64_t blocked;
  std::uint64_t hash;
};
using ClassifyFn = ByteMasks (*)(const char* p);

ByteMasks ClassifyPortable(const char* p);
// The AVX2 kernel where the processor has it, else nullptr.
ClassifyFn ClassifyAvx2();

// The kernel the reader uses, and a way for tests to force one.
ClassifyFn ActiveClassifier();
void UseClassifier(ClassifyFn fn);

}  // namespace kordavin
