// bit_step.cpp - the bit-row step: the whole front carried a word of cells
// at a time, one pass down the rows and one pass up, so each row's words are
// loaded twice per wave, not eight times. What one row of a pass does is in
// search/row_sweep.h; this file walks the rows and picks the row kernel.
//
// Contract: runs one wave from the front (its slot, rows [front_lo,
// front_hi]); every cell gained joins the next wave's slot and its notes;
// true at the first gain in the goal row (only the pass down reaches the
// last row). The carry rows are zero before and after.
// Time: the front's rows, whole, and the rows the carries run into, over
// the words that hold carries and one word either side.
// Tested through whole answers with this step forced, word by word and with
// AVX2 (tests/engine_forms.h), against the references.
#include <algorithm>
#include <type_traits>

#include "search/row_avx2.h"
#include "search/row_scalar.h"
#include "search/waves.h"

namespace kordavin {

bool Waves::BitStep() {
  if (hashes_ != nullptr) return SweepRows<true, true>() || SweepRows<true, false>();
  return SweepRows<false, true>() || SweepRows<false, false>();
}

template <bool kHasHash, bool kDown>
bool Waves::SweepRows() {
  constexpr std::int64_t step = kDown ? 1 : -1;
  const auto carry_words = static_cast<std::int64_t>(scratch_.carry_row_words);
  RowSweep r;
  r.W = W_;
  r.next_slot = next_slot_;
  r.carry_vertical = scratch_.carry.data();
  r.carry_higher = r.carry_vertical + carry_words;
  r.carry_lower = r.carry_vertical + 2 * carry_words;
  std::int64_t carry_lo = 0, carry_hi = -1;  // the carries are zero outside [carry_lo, carry_hi]
  bool found = false;
  for (std::int64_t i = kDown ? front_lo_ : front_hi_; i >= 0 && i < m_; i += step) {
    const std::int64_t from = i - step;
    const bool from_front = from >= front_lo_ && from <= front_hi_;
    const bool in_front = i >= front_lo_ && i <= front_hi_;
    if (!from_front && !in_front && carry_lo > carry_hi) break;
    r.i = i;
    r.lo = 0;
    r.hi = W_ - 1;
    if (!from_front && !in_front) {
      r.lo = std::max<std::int64_t>(carry_lo - 1, 0);
      r.hi = std::min<std::int64_t>(carry_hi + 1, W_ - 1);
    }
    r.cells = cells_ + kSlots * i * W_;
    r.hashes = kHasHash ? hashes_ + kSlots * i * W_ : nullptr;
    r.front_from = from_front ? &Front(from * W_) : nullptr;
    r.front_here = in_front ? &Front(i * W_) : nullptr;
    RowGain gain;
    auto sweep = [&](auto from_front_tag, auto in_front_tag) {
      constexpr bool kFromFront = decltype(from_front_tag)::value;
      constexpr bool kInFront = decltype(in_front_tag)::value;
      if constexpr (!kHasHash && (kFromFront || kInFront)) {
        if (avx2_) {
          gain = SweepRowAvx2<kDown, kFromFront, kInFront>(r, next_);
          return;
        }
      }
      gain = SweepRow<kDown, kHasHash, kFromFront, kInFront>(r, next_);
    };
    if (from_front && in_front) sweep(std::true_type{}, std::true_type{});
    else if (from_front) sweep(std::true_type{}, std::false_type{});
    else if (in_front) sweep(std::false_type{}, std::true_type{});
    else sweep(std::false_type{}, std::false_type{});
    // Carry words outside [lo, hi] stayed zero; the row's carries now lie
    // within the gain's span.
    carry_lo = gain.carry_lo;
    carry_hi = gain.carry_hi;
    found = Gained(i, gain.gained);
    if (found) break;
  }
  std::fill(scratch_.carry.begin(), scratch_.carry.end(), std::uint64_t{0});
  return found;
}

}  // namespace kordavin
