// row_avx2.h - one row of a bit-row pass, four words (a group) at a time
// with AVX2: the scalar row (kernels/row_scalar.h) step for step, with the
// same carries, gains, swept bits of '#' cells (kHasHash), notes in the same
// order, carry span and fill. Contract in kernels/row.h; r.hashes is
// null exactly when !kHasHash.
//
// Declared and defined on x86-64 only, and reached only through the kernel
// table of a processor with AVX2 (kernels/table.h). It serves the rows that
// hold or receive the front; rows that only carry slides on span a few
// words, where a call would cost more than it saves, and take the scalar
// row inline (docs/design.md has the figure). On a grid with '#' each group's hashes words are loaded
// whole and, where a '#' cell was walked over, the swept words stored back
// by masked stores: the instance's '#' words are never written, as the
// search from the last row may be copying them on another thread.
// Time: O(hi - lo + 1) words, four at a time. Tested against the scalar row
// on random rows at every width up to several groups (tests/kernels_test.cpp).
#pragma once

#include "kernels/row.h"
#include "kernels/simd.h"

namespace kordavin::internal {

#ifdef KORDAVIN_X86
// kGfni: the left fill by GFNI (kernels/fills.h), for the rows of the front
// going up (!kDown, kInFront), on a processor with GFNI only.
template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront, bool kGfni = false>
__attribute__((target("avx2"))) RowGain SweepRowAvx2(const RowSweep& row, NextWave& next_wave);
#endif

}  // namespace kordavin::internal
