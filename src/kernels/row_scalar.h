// row_scalar.h - one row of a bit-row pass, a word at a time: the portable
// row, and the reference that the AVX2 row (kernels/row_avx2.h) must match.
// Contract in kernels/row.h. Serves the rows without front words of
// this row or the one before (those carry slides on over a few words), and
// every row without AVX2 or with the portable passes asked for.
// Time: O(hi - lo + 1) words, each word position read once.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernels/fills.h"
#include "kernels/row.h"

namespace kordavin::internal {

template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront>
RowGain SweepRow(const RowSweep& row, NextWave& next_wave) {
  // The diagonal slides of this pass, by where they shift.
  constexpr int kToHigh = kAxisToHigh<kDown>, kToLow = kAxisToLow<kDown>;
  // Short names, by the three kinds of slide of the pass (v vertical, h
  // towards higher columns, l towards lower): c* the carries in from the row
  // before, s* those plus the front of the row before, moved_* the diagonal
  // ones shifted a column, v* what walks on over this row (the carries out).
  constexpr int kS = kStride<kHasHash>;
  RowWork r(row, next_wave);
  RowGain result{0, r.W, -1, 0};
  std::uint64_t last_h = 0, last_l = 0, fill_carry = row.fill;
  for (std::int64_t k = 0; k <= r.hi - r.lo; ++k) {
    // Ascending going down, so the right fill can carry across words;
    // descending going up, for the left fill.
    const std::int64_t w = kDown ? r.lo + k : r.hi - k;
    std::uint64_t* const word = r.cells + kS * w;
    const std::uint64_t fs = kFromFront ? r.front_from[kS * w] : 0;
    // The neighbour word on the side already passed still holds its old
    // carry in last_*; the one ahead is not yet overwritten.
    const std::uint64_t sv = r.cv[w] | fs;
    const std::uint64_t sh = r.ch[w] | fs;
    const std::uint64_t sl = r.cl[w] | fs;
    const std::uint64_t ahead = r.Ahead<kDown, kFromFront, kS>(w, w + 1);
    std::uint64_t moved_h, moved_l;
    if constexpr (kDown) {  // ascending: w - 1 passed, w + 1 ahead
      moved_h = (sh << 1) | (last_h >> 63);
      moved_l = (sl >> 1) | (ahead << 63);
    } else {  // descending: w + 1 passed, w - 1 ahead
      moved_h = (sh << 1) | (ahead >> 63);
      moved_l = (sl >> 1) | (last_l << 63);
    }
    last_h = sh;
    last_l = sl;
    // Most words of a sparse front have nothing running into them: their
    // carries are already zero and nothing is gained.
    const std::uint64_t fr = kInFront ? r.front_here[kS * w] : 0;
    if ((sv | sh | sl | moved_h | moved_l | fr | fill_carry) == 0) continue;
    const std::uint64_t open = word[kOpen];
    const std::uint64_t seen = word[kSeen];
    std::uint64_t h = 0;
    if constexpr (kHasHash) h = r.hashes[kS * w + kHash];
    const std::uint64_t walk_vertical = open & ~(seen | fr);
    auto walk = [&](int axis) {
      if constexpr (kHasHash) return open & ~(((seen | fr) & ~h) | (r.hashes[kS * w + axis] & h));
      return walk_vertical;
    };
    const std::uint64_t vv = sv & walk_vertical;
    const std::uint64_t vh = moved_h & walk(kToHigh);
    const std::uint64_t vl = moved_l & walk(kToLow);
    r.cv[w] = vv;
    r.ch[w] = vh;
    r.cl[w] = vl;
    const std::uint64_t carried = vv | vh | vl;
    result.carry_lo = carried != 0 ? std::min(result.carry_lo, w) : result.carry_lo;
    result.carry_hi = carried != 0 ? std::max(result.carry_hi, w) : result.carry_hi;
    std::uint64_t along = 0;
    if constexpr (kInFront) {
      const std::uint64_t p = walk(kHorizontal);
      if constexpr (kDown) {  // right: towards higher bits
        along = FillUp(((fr << 1) | fill_carry) & p, p);
        fill_carry = (along | fr) >> 63;
      } else {  // left: towards lower bits
        along = FillDown(((fr >> 1) | (fill_carry << 63)) & p, p);
        fill_carry = (along | fr) & 1;
      }
    }
    if constexpr (kHasHash) {
      std::uint64_t* const hw = r.hashes + kS * w;
      word[kSeen] |= vv & h;  // the vertical swept bit
      hw[kToHigh] |= vh & h;
      hw[kToLow] |= vl & h;
      hw[kHorizontal] |= along & h;
    }
    const std::uint64_t add = (carried | along) & ~h & ~word[r.next_slot];
    r.next.Add(word[r.next_slot], r.i, w, add);
    r.marks.Mark(w, add != 0);
    result.gained |= add;
  }
  return r.Close(next_wave, result, fill_carry);
}

}  // namespace kordavin::internal
