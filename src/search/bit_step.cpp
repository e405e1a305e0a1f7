// bit_step.cpp - the bit-row step: the whole front carried a word of cells
// at a time, one pass down the rows and one pass up, so each row's words are
// loaded twice per wave, not eight times. What one row of a pass does is in
// search/row_sweep.h; this file walks the rows, picks the words of each row
// that have anything to do, and picks the row kernel.
//
// Contract: runs one wave from the front (its slot, rows [front_lo,
// front_hi], its groups in the front summary); every cell gained joins the
// next wave's slot, its notes and its summary; true at the first gain in the
// goal row (only the pass down reaches the last row). The carry rows and the
// pass's group rows are zero before and after.
// Which words a row visits: the groups (kGroupWords words) that hold front
// words of this row, that hold or neighbour front words of the row before
// (a diagonal moves a slide one column, so one word at most), and that hold
// or neighbour words with carries in; and the groups a fill along the row
// runs into. Every other word has nothing coming in, so its carries stay
// zero (row_sweep.h): a tall, narrow front costs a few groups a row, not the
// row's W words.
// Time: per row of the pass, its visited groups plus one word of group bits
// per 256 words of the row.
// Tested through whole answers with this step forced, word by word and with
// AVX2 (tests/engine_forms.h), against the references, with the state and
// the summaries checked after every wave.
#include <algorithm>
#include <bit>
#include <type_traits>

#include "search/row_avx2.h"
#include "search/row_scalar.h"
#include "search/waves.h"

namespace kordavin {
namespace {

// Front groups in a word of group bits beyond which AddFrontFrom takes
// both neighbours of each rather than reading their edge words.
constexpr int kDenseGroups = 8;

// More than `count` bits set in x; a few steps, where a popcount is a
// library call on baseline x86-64.
bool MoreBitsThan(std::uint64_t x, int count) {
  for (int k = 0; k < count && x != 0; ++k) x &= x - 1;
  return x != 0;
}

// Sets bits [a, b] (a <= b).
void SetBits(std::uint64_t* bits, std::int64_t a, std::int64_t b) {
  for (std::int64_t k = a >> 6; k <= b >> 6; ++k) {
    const std::int64_t lo = std::max<std::int64_t>(a - 64 * k, 0), hi = std::min<std::int64_t>(b - 64 * k, 63);
    const std::uint64_t upto = hi == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << hi) - 1;
    bits[k] |= upto & ~((std::uint64_t{1} << lo) - 1);
  }
}

// The first bit at or after g in bits[0, words) that is set (kSet) or
// clear, or `none`.
template <bool kSet>
std::int64_t NextBit(const std::uint64_t* bits, std::int64_t words, std::int64_t g, std::int64_t none) {
  std::int64_t k = g >> 6;
  if (k >= words) return none;
  auto word = [bits](std::int64_t at) { return kSet ? bits[at] : ~bits[at]; };
  std::uint64_t x = word(k) & (~std::uint64_t{0} << (g & 63));
  while (x == 0) {
    if (++k == words) return none;
    x = word(k);
  }
  return 64 * k + std::countr_zero(x);
}

// The last bit at or before g that is set (kSet) or clear, or -1.
template <bool kSet>
std::int64_t PrevBit(const std::uint64_t* bits, std::int64_t g) {
  if (g < 0) return -1;
  std::int64_t k = g >> 6;
  auto word = [bits](std::int64_t at) { return kSet ? bits[at] : ~bits[at]; };
  std::uint64_t x = word(k) & (~std::uint64_t{0} >> (63 - (g & 63)));
  while (x == 0) {
    if (--k < 0) return -1;
    x = word(k);
  }
  return 64 * k + 63 - std::countl_zero(x);
}

}  // namespace

bool Waves::BitStep() {
  if (hashes_ != nullptr) return SweepRows<true, true>() || SweepRows<true, false>();
  return SweepRows<false, true>() || SweepRows<false, false>();
}

// The groups of row `from`'s front, and their neighbours where a diagonal
// slide out of the group's first or last word may cross into them, into
// `visit`.
void Waves::AddFrontFrom(std::int64_t from, std::uint64_t* visit) const {
  const std::uint64_t* front = FrontGroups(from);
  for (std::int64_t k = 0; k < group_words_; ++k) {
    visit[k] |= front[k];
    if (MoreBitsThan(front[k], kDenseGroups)) {  // both neighbours of every group: a superset
      const std::uint64_t mask = k == group_words_ - 1 && groups_ % 64 != 0 ? (std::uint64_t{1} << (groups_ % 64)) - 1
                                                                            : ~std::uint64_t{0};
      visit[k] |= ((front[k] << 1) | (front[k] >> 1)) & mask;
      if (k > 0) visit[k - 1] |= front[k] << 63;
      if (k + 1 < group_words_) visit[k + 1] |= front[k] >> 63;
      continue;
    }
    for (std::uint64_t x = front[k]; x != 0; x &= x - 1) {
      const std::int64_t g = 64 * k + std::countr_zero(x);
      const std::int64_t first = kGroupWords * g, last = std::min(first + kGroupWords - 1, W_ - 1);
      if (g > 0 && (Front(from * W_ + first) & 1)) visit[(g - 1) >> 6] |= std::uint64_t{1} << ((g - 1) & 63);
      if (g + 1 < groups_ && (Front(from * W_ + last) >> 63)) visit[(g + 1) >> 6] |= std::uint64_t{1} << ((g + 1) & 63);
    }
  }
}

template <bool kHasHash, bool kDown>
bool Waves::SweepRows() {
  constexpr std::int64_t step = kDown ? 1 : -1;
  const auto carry_words = static_cast<std::int64_t>(scratch_.carry_row_words);
  const std::int64_t SW = group_words_, G = groups_;
  // Group bits: carries into this row, into the next one, and the visit.
  std::uint64_t* carry_in = scratch_.pass_groups.data();
  std::uint64_t* carry_out = carry_in + SW;
  std::uint64_t* visit = carry_out + SW;
  RowSweep r;
  r.W = W_;
  r.next_slot = next_slot_;
  r.carry_vertical = scratch_.carry.data();
  r.carry_higher = r.carry_vertical + carry_words;
  r.carry_lower = r.carry_vertical + 2 * carry_words;
  bool carries = false;  // some bit of carry_in
  bool found = false;
  for (std::int64_t i = kDown ? front_lo_ : front_hi_; i >= 0 && i < m_ && !found; i += step) {
    const std::int64_t from = i - step;
    const bool from_front = from >= front_lo_ && from <= front_hi_;
    const bool in_front = i >= front_lo_ && i <= front_hi_;
    if (!from_front && !in_front && !carries) break;
    for (std::int64_t k = 0; k < SW; ++k) {
      visit[k] = carry_in[k];
      carry_out[k] = 0;
    }
    if (from_front) AddFrontFrom(from, visit);
    if (in_front) {
      const std::uint64_t* here = FrontGroups(i);
      for (std::int64_t k = 0; k < SW; ++k) visit[k] |= here[k];
    }
    r.i = i;
    r.cells = cells_ + kSlots * i * W_;
    r.hashes = kHasHash ? hashes_ + kSlots * i * W_ : nullptr;
    r.front_from = from_front ? &Front(from * W_) : nullptr;
    r.front_here = in_front ? &Front(i * W_) : nullptr;
    carries = false;
    std::uint64_t gained = 0;
    // Runs of groups to visit in the pass's order (ascending going down, for
    // the right fill; descending going up, for the left one); a fill that
    // runs out of a run takes the next group too, visited or not.
    r.fill = 0;
    for (std::int64_t g = kDown ? 0 : G - 1;;) {
      std::int64_t g_first, g_last;  // the run, in the pass's order
      if (r.fill != 0) {
        g_first = g;
      } else {
        g_first = kDown ? NextBit<true>(visit, SW, g, G) : PrevBit<true>(visit, g);
        if (g_first == G || g_first < 0) break;
      }
      // The run goes on to the group before the next one not visited (bits
      // past the row's last group are clear).
      if constexpr (kDown) {
        g_last = std::min(NextBit<false>(visit, SW, g_first + 1, G), G) - 1;
      } else {
        g_last = PrevBit<false>(visit, g_first - 1) + 1;
      }
      const std::int64_t g_lo = std::min(g_first, g_last), g_hi = std::max(g_first, g_last);
      r.lo = kGroupWords * g_lo;
      r.hi = std::min(kGroupWords * g_hi + kGroupWords - 1, W_ - 1);
      RowGain gain;
      auto sweep = [&](auto from_front_tag, auto in_front_tag) {
        constexpr bool kFromFront = decltype(from_front_tag)::value;
        constexpr bool kInFront = decltype(in_front_tag)::value;
        if constexpr (kFromFront || kInFront) {
          if (avx2_) {
            gain = SweepRowAvx2<kDown, kHasHash, kFromFront, kInFront>(r, next_);
            return;
          }
        }
        gain = SweepRow<kDown, kHasHash, kFromFront, kInFront>(r, next_);
      };
      if (from_front && in_front) sweep(std::true_type{}, std::true_type{});
      else if (from_front) sweep(std::true_type{}, std::false_type{});
      else if (in_front) sweep(std::false_type{}, std::true_type{});
      else sweep(std::false_type{}, std::false_type{});
      gained |= gain.gained;
      // The next row's carries lie in the gain's words; a diagonal may shift
      // them one word further either way.
      if (gain.carry_lo <= gain.carry_hi) {
        SetBits(carry_out, std::max<std::int64_t>(gain.carry_lo - 1, 0) / kGroupWords,
                std::min<std::int64_t>(gain.carry_hi + 1, W_ - 1) / kGroupWords);
        carries = true;
      }
      r.fill = gain.fill;
      g = g_last + step;
      if (g < 0 || g >= G) break;
    }
    std::swap(carry_in, carry_out);
    // Slides that walk on out of the edge row cross it (SetEdgeRow); only
    // the pass up meets it, as it lies above the front.
    found = Gained(i, gained) || (i == edge_row_ && carries);
  }
  std::fill(scratch_.carry.begin(), scratch_.carry.end(), std::uint64_t{0});
  std::fill(scratch_.pass_groups.begin(), scratch_.pass_groups.end(), std::uint64_t{0});
  return found;
}

}  // namespace kordavin
