// bit_step.cpp - the bit-row step. See bit_step.h.
#include "search/bit_step.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "kernels/row_scalar.h"

namespace kordavin::internal {
namespace {

// A row that only carries slides on takes the table's kernel (AVX2 where
// the processor has it) beyond this many words past its first, the
// portable row inline below: most such rows span a group or two, and a
// call through the table would cost more than it saves there.
constexpr std::int64_t kTableCarryWords = 15;

// Sets bits [a, b] (a <= b).
void SetBits(std::uint64_t* bits, std::int64_t a, std::int64_t b) {
  for (std::int64_t k = a >> 6; k <= b >> 6; ++k) {
    const std::int64_t lo = std::max<std::int64_t>(a - 64 * k, 0), hi = std::min<std::int64_t>(b - 64 * k, 63);
    bits[k] |= LowBits(hi + 1) & ~LowBits(lo);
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

// The groups of row `from`'s front, and their neighbours where a diagonal
// slide out of the group's first or last word may cross into them, into
// `visit`. A word of group bits with more than dense_groups front groups
// takes both neighbours of each rather than reading their edge words.
void AddFrontFrom(const WaveState& s, std::int64_t from, std::uint64_t* visit) {
  const std::uint64_t* front = s.FrontGroups(from);
  for (std::int64_t k = 0; k < s.group_words; ++k) {
    visit[k] |= front[k];
    // The shipped threshold as a constant: the count's loop then unrolls
    // (1.7% of the instructions on random grids with the threshold read).
    const bool dense =
        s.dense_groups == kDenseGroups ? MoreBitsThan(front[k], kDenseGroups) : MoreBitsThan(front[k], s.dense_groups);
    if (dense) {  // both neighbours of every group: a superset
      const std::uint64_t mask = k == s.group_words - 1 ? LowBits(s.groups - 64 * k) : ~std::uint64_t{0};
      visit[k] |= ((front[k] << 1) | (front[k] >> 1)) & mask;
      if (k > 0) visit[k - 1] |= front[k] << 63;
      if (k + 1 < s.group_words) visit[k + 1] |= front[k] >> 63;
      continue;
    }
    for (std::uint64_t x = front[k]; x != 0; x &= x - 1) {
      const std::int64_t g = 64 * k + std::countr_zero(x);
      const std::int64_t first = FirstWordOf(g), last = std::min(first + kGroupWords - 1, s.W - 1);
      if (g > 0 && (s.Front(from * s.W + first) & 1)) visit[GroupBitWord(g - 1)] |= GroupBit(g - 1);
      if (g + 1 < s.groups && (s.Front(from * s.W + last) >> 63)) visit[GroupBitWord(g + 1)] |= GroupBit(g + 1);
    }
  }
}

// One row of a pass: its kernel over each run of groups to visit, in the
// pass's order (ascending going down, for the right fill; descending going
// up, for the left one); a fill that runs out of a run takes the next group
// too, visited or not. Adds to `carry_out` the groups with carries into the
// next row; returns the cells gained and whether any carry goes on.
template <bool kHasHash, bool kDown, bool kFromFront, bool kInFront>
std::pair<std::uint64_t, bool> SweepRuns(WaveState& s, const Kernels& kernels, RowSweep& r, const std::uint64_t* visit,
                                         std::uint64_t* carry_out, BitStepEnd& end) {
  constexpr std::int64_t step = kDown ? 1 : -1;
  const std::int64_t SW = s.group_words, G = s.groups;
  std::uint64_t gained = 0;
  bool carries = false;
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
    end.groups += g_hi - g_lo + 1;
    r.lo = FirstWordOf(g_lo);
    r.hi = std::min(FirstWordOf(g_hi + 1) - 1, s.W - 1);
    RowGain gain;
    if constexpr (kFromFront || kInFront) {
      gain = kernels.row[kDown][kHasHash][kFromFront][kInFront](r, s.next);
    } else if (r.hi - r.lo >= kTableCarryWords) {  // as in wave 0 of an open grid, every column
      gain = kernels.row[kDown][kHasHash][false][false](r, s.next);
    } else {
      gain = SweepRow<kDown, kHasHash, false, false>(r, s.next);
    }
    gained |= gain.gained;
    // The next row's carries lie in the gain's words; a diagonal may shift
    // them one word further either way.
    if (gain.carry_lo <= gain.carry_hi) {
      SetBits(carry_out, GroupOf(std::max<std::int64_t>(gain.carry_lo - 1, 0)),
              GroupOf(std::min<std::int64_t>(gain.carry_hi + 1, s.W - 1)));
      carries = true;
    }
    r.fill = gain.fill;
    g = g_last + step;
    if (g < 0 || g >= G) break;
  }
  return {gained, carries};
}

template <bool kHasHash, bool kDown>
bool SweepRows(WaveState& s, const Kernels& kernels, BitStepEnd& end) {
  constexpr std::int64_t step = kDown ? 1 : -1;
  const auto carry_words = static_cast<std::int64_t>(s.scratch.carry_row_words);
  const std::int64_t SW = s.group_words;
  // Group bits: carries into this row, into the next one, and the visit.
  std::uint64_t* carry_in = s.scratch.pass_groups.data();
  std::uint64_t* carry_out = carry_in + SW;
  std::uint64_t* visit = carry_out + SW;
  RowSweep r;
  r.W = s.W;
  r.next_slot = s.next_slot;
  r.carry_vertical = s.scratch.carry.data();
  r.carry_higher = r.carry_vertical + carry_words;
  r.carry_lower = r.carry_vertical + 2 * carry_words;
  bool carries = false;  // some bit of carry_in
  bool found = false;
  for (std::int64_t i = kDown ? s.front_lo : s.front_hi; i >= 0 && i < s.m && !found; i += step) {
    const std::int64_t from = i - step;
    const bool from_front = from >= s.front_lo && from <= s.front_hi;
    const bool in_front = i >= s.front_lo && i <= s.front_hi;
    if (!from_front && !in_front && !carries) break;
    ++end.rows;
    // The groups to visit: those with carries in, and the front's of the
    // row before (with the neighbours its diagonals reach) and of this row.
    for (std::int64_t k = 0; k < SW; ++k) {
      visit[k] = carry_in[k];
      carry_out[k] = 0;
    }
    if (from_front) AddFrontFrom(s, from, visit);
    if (in_front) {
      const std::uint64_t* here = s.FrontGroups(i);
      for (std::int64_t k = 0; k < SW; ++k) visit[k] |= here[k];
    }
    r.i = i;
    r.cells = s.cells + kStride<kHasHash> * i * s.W;
    r.hashes = kHasHash ? s.hashes + kStride<kHasHash> * i * s.W : nullptr;
    r.front_from = from_front ? &s.Front(from * s.W) : nullptr;
    r.front_here = in_front ? &s.Front(i * s.W) : nullptr;
    std::pair<std::uint64_t, bool> row;  // cells gained, carries on
    if (from_front && in_front) {
      row = SweepRuns<kHasHash, kDown, true, true>(s, kernels, r, visit, carry_out, end);
    } else if (from_front) {
      row = SweepRuns<kHasHash, kDown, true, false>(s, kernels, r, visit, carry_out, end);
    } else if (in_front) {
      row = SweepRuns<kHasHash, kDown, false, true>(s, kernels, r, visit, carry_out, end);
    } else {
      row = SweepRuns<kHasHash, kDown, false, false>(s, kernels, r, visit, carry_out, end);
    }
    carries = row.second;
    std::swap(carry_in, carry_out);
    // Slides that walk on out of the edge row cross it (SetEdgeRow); only
    // the pass up meets it, as it lies above the front.
    found = s.GainEndsWave(i, row.first) || (i == s.edge_row && carries);
  }
  std::fill(s.scratch.carry.begin(), s.scratch.carry.end(), std::uint64_t{0});
  std::fill(s.scratch.pass_groups.begin(), s.scratch.pass_groups.end(), std::uint64_t{0});
  return found;
}

}  // namespace

BitStepEnd BitStep(WaveState& state, const Kernels& kernels) {
  BitStepEnd end;
  if (state.hashes != nullptr) {
    end.found = SweepRows<true, true>(state, kernels, end) || SweepRows<true, false>(state, kernels, end);
  } else {
    end.found = SweepRows<false, true>(state, kernels, end) || SweepRows<false, false>(state, kernels, end);
  }
  return end;
}

}  // namespace kordavin::internal
