// row_avx2.h - one row of a bit-row pass, four words (a group) at a time
// with AVX2: the scalar row (search/row_scalar.h) step for step, with the
// same carries, gains, swept bits of '#' cells (kHasHash), notes in the same
// order, carry span and fill. Contract in search/row_sweep.h; r.hashes is
// null exactly when !kHasHash.
//
// Callable only where HasAvx2() (simd.h); declared everywhere, defined on
// x86-64 only. It serves the rows that hold or receive the front; rows that
// only carry slides on span a few words, where the call would cost more
// than it saves (40% more time on the spiral family when tried), and keep
// the scalar row. On a grid with '#' each group's hashes words are loaded
// whole and, where a '#' cell was walked over, the swept words stored back
// by masked stores: the instance's '#' words are never written, as the
// search from the last row may be copying them on another thread.
// Time: O(hi - lo + 1) words, four at a time. Tested against the scalar row
// on random rows at every width up to several groups (tests/kernels_test.cpp).
#pragma once

#include "search/row_sweep.h"
#include "simd.h"

namespace kordavin {

template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront>
#ifdef KORDAVIN_X86
__attribute__((target("avx2")))
#endif
RowGain SweepRowAvx2(const RowSweep& row, NextWave& next_wave);

}  // namespace kordavin
