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

namespace kordavin {

template <bool kDown, bool kHasHash, bool kFromFront, bool kInFront>
RowGain SweepRow(const RowSweep& row, NextWave& next_wave) {
  // The diagonal slides of this pass, by where they shift.
  constexpr int kToHigh = kAxisToHigh<kDown>, kToLow = kAxisToLow<kDown>;
  // Short names, by the three kinds of slide of the pass (v vertical, h
  // towards higher columns, l towards lower): c* the carries in from the row
  // before, s* those plus the front of the row before, moved_* the diagonal
  // ones shifted a column, v* what walks on over this row (the carries out).
  // Worked on in locals: the stores into the planes cannot alias them, so
  // the row's bounds and the next wave's counts stay in registers.
  const std::int64_t row_i = row.i, W = row.W, lo = row.lo, hi = row.hi;
  std::uint64_t* const cells = row.cells;
  [[maybe_unused]] std::uint64_t* const hashes = row.hashes;
  const std::uint64_t* const front_from = row.front_from;
  const std::uint64_t* const front_here = row.front_here;
  const int next_slot = row.next_slot;
  NextWave next = next_wave;
  GroupMarks marks(next, row_i);
  std::uint64_t* const cv = row.carry_vertical;
  std::uint64_t* const ch = row.carry_higher;
  std::uint64_t* const cl = row.carry_lower;
  RowGain result{0, W, -1, 0};
  std::uint64_t last_h = 0, last_l = 0, fill_carry = row.fill;
  for (std::int64_t k = 0; k <= hi - lo; ++k) {
    // Ascending going down, so the right fill can carry across words;
    // descending going up, for the left fill.
    const std::int64_t w = kDown ? lo + k : hi - k;
    std::uint64_t* const word = cells + kSlots * w;
    const std::uint64_t fs = kFromFront ? front_from[kSlots * w] : 0;
    // The neighbour word on the side already passed still holds its old
    // carry in last_*; the one ahead is not yet overwritten.
    const std::int64_t ahead = kDown ? w + 1 : w - 1;
    const bool has_ahead = ahead >= 0 && ahead < W;
    const std::uint64_t sv = cv[w] | fs;
    const std::uint64_t sh = ch[w] | fs;
    const std::uint64_t sl = cl[w] | fs;
    const std::uint64_t fa = kFromFront && has_ahead ? front_from[kSlots * ahead] : 0;
    std::uint64_t moved_h, moved_l;
    if constexpr (kDown) {  // ascending: w - 1 passed, w + 1 ahead
      moved_h = (sh << 1) | (last_h >> 63);
      moved_l = (sl >> 1) | ((has_ahead ? (cl[ahead] | fa) : 0) << 63);
    } else {  // descending: w + 1 passed, w - 1 ahead
      moved_h = (sh << 1) | ((has_ahead ? (ch[ahead] | fa) : 0) >> 63);
      moved_l = (sl >> 1) | (last_l << 63);
    }
    last_h = sh;
    last_l = sl;
    // Most words of a sparse front have nothing running into them: their
    // carries are already zero and nothing is gained.
    const std::uint64_t fr = kInFront ? front_here[kSlots * w] : 0;
    if ((sv | sh | sl | moved_h | moved_l | fr | fill_carry) == 0) continue;
    const std::uint64_t open = word[kOpen];
    const std::uint64_t seen = word[kSeen];
    std::uint64_t h = 0;
    if constexpr (kHasHash) h = hashes[kSlots * w + kHash];
    const std::uint64_t walk_vertical = open & ~(seen | fr);
    auto walk = [&](int axis) {
      if constexpr (kHasHash) return open & ~(((seen | fr) & ~h) | (hashes[kSlots * w + axis] & h));
      return walk_vertical;
    };
    const std::uint64_t vv = sv & walk_vertical;
    const std::uint64_t vh = moved_h & walk(kToHigh);
    const std::uint64_t vl = moved_l & walk(kToLow);
    cv[w] = vv;
    ch[w] = vh;
    cl[w] = vl;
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
      std::uint64_t* const hw = hashes + kSlots * w;
      word[kSeen] |= vv & h;  // the vertical swept bit
      hw[kToHigh] |= vh & h;
      hw[kToLow] |= vl & h;
      hw[kHorizontal] |= along & h;
    }
    const std::uint64_t add = (carried | along) & ~h & ~word[next_slot];
    next.Add(word[next_slot], row_i, w, add);
    marks.Mark(w, add != 0);
    result.gained |= add;
  }
  marks.Flush();
  next_wave = next;
  result.fill = fill_carry;
  return result;
}

}  // namespace kordavin
