// row_avx512.h - one row of a bit-row pass, two groups (eight words) at a
// time with AVX-512 (F, BW, DQ, VL): the scalar row (kernels/row_scalar.h)
// step for step, as the AVX2 row is, with the same carries, gains, swept
// bits of '#' cells, notes in the same order, carry span and fill. Contract
// in kernels/row.h; r.hashes is null exactly when !kHasHash, and
// r.cells + kSlots otherwise (grid.h).
//
// The words visited are the groups of [lo, hi], paired from the pass's
// first group; where their count is odd, the pair at the row's high end
// (the pass's last pair going down, its first going up) holds one group,
// its other lanes masked off. Every load and store is masked to the lanes
// of the groups visited that lie in the row, so the kernel writes nothing
// past them: the word positions are loaded whole and transposed into slots
// (four words a position, or eight on a grid with '#', its '#' words
// among them), the carries loaded and stored under a mask, and on a grid
// with '#' the swept words transposed back and stored under a mask that
// leaves the instance's words alone (the search from the last row may be
// copying them on another thread). The front of the row before comes from
// its positions loaded whole (front_from and front_here are the front's
// slot, kWaveA + kWaveB - next_slot, of their positions), and on a grid
// with '#' is read a word a position (gathered in a pair that the row's end
// cuts short). The fills along the row run over the
// pair's 512 bits (kernels/fills.h): to the right by one addition, to the
// left by doubling steps or, with kGfni (the table's choice where the
// processor has GFNI), by one addition on the bits reversed.
//
// The default set where the processor also has GFNI (kernels/table.h).
//
// Declared and defined on x86-64 only, and reached only through the kernel
// table of a processor with AVX-512 F, BW, DQ and VL (and GFNI for kGfni).
// Time: O(hi - lo + 1) words, eight at a time. Tested against the scalar row
// on random rows at every width up to several groups, with GFNI and
// without, as the AVX2 row is (tests/kernels_test.cpp), and through whole
// searches (tests/engine_forms.h).
#pragma once

#include "kernels/row.h"
#include "kernels/simd.h"

namespace kordavin::internal {

#ifdef KORDAVIN_X86
template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront, bool kGfni = false>
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"))) RowGain SweepRowAvx512(const RowSweep& row,
                                                                                     NextWave& next_wave);
#endif

}  // namespace kordavin::internal
