// row_avx2.h - one row of a bit-row pass on a grid without '#', four words
// (a group) at a time with AVX2: the scalar row (search/row_scalar.h) step
// for step, with the same carries, gains, notes in the same order, and
// carry span. Contract in search/row_sweep.h; r.hashes must be null.
//
// Callable only where HasAvx2() (simd.h); declared everywhere, defined on
// x86-64 only. It serves the rows that hold or receive the front, which span
// the whole row; rows that only carry slides on span a few words, where the
// call would cost more than it saves (40% more time on the spiral family
// when tried), and keep the scalar row.
// Time: O(hi - lo + 1) words, four at a time. Tested against the scalar row
// on random rows at every width up to several groups (tests/kernels_test.cpp).
#pragma once

#include "search/row_sweep.h"
#include "simd.h"

namespace kordavin {

template <bool kDown, bool kFromFront, bool kInFront>
#ifdef KORDAVIN_X86
__attribute__((target("avx2")))
#endif
RowGain SweepRowAvx2(const RowSweep& row, NextWave& next_wave);

}  // namespace kordavin
