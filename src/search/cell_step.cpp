// cell_step.cpp - the per-cell step: each slide of each front cell walked
// through the planes a cell at a time. See waves.h for the state it keeps.
//
// Contract: runs one wave from the front listed in c1 (K cells), or its
// first cells until the deadline or stop_after (taken_ says how many; the
// rest stay in the front's slot for the bit rows); every cell it gains joins
// the next wave's slot and summary, and c2 while it fits (else the next wave
// is not listed); true at the first gain in the goal row.
// Time: each (cell, direction) is walked at most once per wave from a cell
// recorded before it (a slide stops at recorded cells), '#' cells at most
// twice per axis in all. Tested through whole answers with this step forced
// (tests/engine_forms.h) against the references.
#include <algorithm>
#include <bit>

#include "directions.h"
#include "search/waves.h"

namespace kordavin {
namespace {

// The axis of each direction (directions.h order).
constexpr int kAxisOf[8] = {kVertical, kAntiDiagonal, kHorizontal, kDiagonal,
                            kVertical, kAntiDiagonal, kHorizontal, kDiagonal};
// Cells ahead in the list whose lines are fetched early.
constexpr std::int32_t kAhead = 8;
constexpr std::int32_t kCheckEvery = 32;

}  // namespace

// Fetches the lines that the slides of a cell a few places ahead in the list
// will read first, so that the misses of many cells overlap: a front of
// cells scattered over a large grid is otherwise bound by memory latency.
void Waves::Prefetch(const Position& p) const {
  for (std::int64_t i = std::max<std::int64_t>(p.i - 1, 0); i <= std::min<std::int64_t>(p.i + 1, m_ - 1); ++i) {
    const std::int64_t at = i * W_ + (p.j >> 6);
    __builtin_prefetch(cells_ + kSlots * at);
    if (hashes_ != nullptr) __builtin_prefetch(hashes_ + kSlots * at);
  }
}

template <bool kHasHash>
bool Waves::CellStep(std::int64_t deadline, std::int64_t stop_after) {
  // In chunks of kCheckEvery cells, the clock read between them, so that
  // the loop over the cells keeps only its own state.
  const auto limit = static_cast<std::int32_t>(std::min<std::int64_t>(K_, stop_after));
  for (std::int32_t begin = 0, end; begin < K_; begin = end) {
    if (begin == limit || (begin > 0 && Ticks() > deadline)) {
      taken_ = begin;
      return false;
    }
    end = std::min(limit, begin + kCheckEvery);
    if (CellChunk<kHasHash>(begin, end)) return true;
  }
  taken_ = K_;
  return false;
}

// Cells [begin, end) of the list; true at the goal (taken_ set).
template <bool kHasHash>
bool Waves::CellChunk(std::int32_t begin, std::int32_t end) {
  for (std::int32_t s = begin; s < end; ++s) {
    if (s + kAhead < K_) Prefetch(scratch_.c1[static_cast<std::size_t>(s + kAhead)]);
    const Position p = scratch_.c1[static_cast<std::size_t>(s)];
    {  // The cell moves from the front to the recorded cells while its line
       // is at hand; it stops slides either way.
      const std::int64_t at = p.i * W_ + (p.j >> 6);
      const std::uint64_t bit = Grid::BitOf(p.j);
      Seen(at) |= bit;
      Front(at) &= ~bit;
    }
    // Which slides can take a first step, found without a branch: in mazes
    // and corridors most cannot, and a mispredicted branch at the end of
    // every slide would cost more than the slides themselves.
    unsigned moves = 0;
    for (std::size_t dir = 0; dir < 8; ++dir) {
      const std::int64_t in = p.i + di[dir], jn = p.j + dj[dir];
      const bool in_grid = Inside(in, jn);
      const std::int64_t at = in_grid ? in * W_ + (jn >> 6) : 0;
      std::uint64_t stop = Seen(at) | Front(at);
      if constexpr (kHasHash) {
        const std::uint64_t h = HashWord(at);
        stop = (stop & ~h) | (Swept(kAxisOf[dir], at) & h);
      }
      const bool step = in_grid && ((OpenWord(at) & ~stop) >> (jn & 63) & 1) != 0;
      moves |= static_cast<unsigned>(step) << dir;
    }
    for (; moves != 0; moves &= moves - 1) {
      const auto dir = static_cast<std::size_t>(std::countr_zero(moves));
      const int axis = kAxisOf[dir];
      std::int64_t in = p.i + di[dir], jn = p.j + dj[dir];
      for (; OK(in, jn); in += di[dir], jn += dj[dir]) {
        const std::int64_t at = in * W_ + (jn >> 6);
        const std::uint64_t bit = Grid::BitOf(jn);
        if (kHasHash && (HashWord(at) & bit)) {
          if (Swept(axis, at) & bit) break;
          Swept(axis, at) |= bit;
          if (in == edge_row_) {  // over the edge: the search from the last row is cut
            taken_ = s + 1;
            return true;
          }
          continue;
        }
        if ((Seen(at) | Front(at)) & bit) break;
        if (Next(at) & bit) continue;
        Next(at) |= bit;
        ++next_.size;
        next_.MarkGroup(in, jn >> 6, true);
        if (Gained(in, bit)) {
          taken_ = s + 1;
          return true;
        }
        if (L_ < list_capacity_) {
          scratch_.c2[static_cast<std::size_t>(L_++)] = {static_cast<std::int32_t>(in), static_cast<std::int32_t>(jn)};
        } else {
          next_listed_ = false;
        }
      }
    }
  }
  return false;
}

template bool Waves::CellStep<true>(std::int64_t, std::int64_t);
template bool Waves::CellStep<false>(std::int64_t, std::int64_t);

}  // namespace kordavin
