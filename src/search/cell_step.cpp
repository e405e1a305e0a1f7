// cell_step.cpp - the per-cell step. See cell_step.h.
#include "search/cell_step.h"

#include <algorithm>
#include <bit>

#include "directions.h"
#include "search/step_choice.h"

namespace kordavin::internal {
namespace {

// The axis of each direction (directions.h order).
constexpr int kAxisOf[8] = {kVertical, kAntiDiagonal, kHorizontal, kDiagonal,
                            kVertical, kAntiDiagonal, kHorizontal, kDiagonal};
// Cells ahead in the list whose lines are fetched early.
constexpr std::int32_t kAhead = 8;
// Cells between two looks at the budget.
constexpr std::int32_t kCheckEvery = 32;

// Fetches the lines that the slides of a cell a few places ahead in the list
// will read first, so that the misses of many cells overlap: a front of
// cells scattered over a large grid is otherwise bound by memory latency.
// With '#', a word position is one line, its '#' words included.
template <bool kHasHash>
void Prefetch(const WaveState& s, const Position& p) {
  for (std::int64_t i = std::max<std::int64_t>(p.i - 1, 0); i <= std::min<std::int64_t>(p.i + 1, s.m - 1); ++i) {
    __builtin_prefetch(s.cells + kStride<kHasHash> * (i * s.W + (p.j >> 6)));
  }
}

// Cells [begin, end) of the list: -1, or where the wave ended, the number
// of cells taken up; `walked` counts the cells the slides walk over.
template <bool kHasHash>
std::int32_t CellChunk(WaveState& s, std::int32_t begin, std::int32_t end, std::int64_t& walked) {
  constexpr std::int64_t kS = kStride<kHasHash>;
  std::uint64_t* const cells = s.cells;
  const std::int64_t W = s.W;
  const int front_slot = s.front_slot, next_slot = s.next_slot;
  // The words of word position `at`: slot k is word(at)[k]; with '#', the
  // '#' word is word(at)[kSlots + kHash], the swept bits WaveState::SweptIn.
  auto word = [cells](std::int64_t at) { return cells + kS * at; };
  for (std::int32_t c = begin; c < end; ++c) {
    if (c + kAhead < s.K) Prefetch<kHasHash>(s, s.scratch.c1[static_cast<std::size_t>(c) + kAhead]);
    const Position p = s.scratch.c1[static_cast<std::size_t>(c)];
    {  // The cell moves from the front to the recorded cells while its line
       // is at hand; it stops slides either way.
      std::uint64_t* const w = word(p.i * W + (p.j >> 6));
      const std::uint64_t bit = Grid::BitOf(p.j);
      w[kSeen] |= bit;
      w[front_slot] &= ~bit;
    }
    // Which slides can take a first step, found without a branch: in mazes
    // and corridors most cannot, and a mispredicted branch at the end of
    // every slide would cost more than the slides themselves.
    unsigned moves = 0;
    for (std::size_t dir = 0; dir < 8; ++dir) {
      const std::int64_t in = p.i + di[dir], jn = p.j + dj[dir];
      const bool in_grid = s.Inside(in, jn);
      std::uint64_t* const w = word(in_grid ? in * W + (jn >> 6) : 0);
      std::uint64_t stop = w[kSeen] | w[front_slot];
      if constexpr (kHasHash) {
        const std::uint64_t h = w[kSlots + kHash];
        stop = (stop & ~h) | (WaveState::SweptIn(w, kAxisOf[dir]) & h);
      }
      const bool step = in_grid && ((w[kOpen] & ~stop) >> (jn & 63) & 1) != 0;
      moves |= static_cast<unsigned>(step) << dir;
    }
    for (; moves != 0; moves &= moves - 1) {
      const auto dir = static_cast<std::size_t>(std::countr_zero(moves));
      const int axis = kAxisOf[dir];
      std::int64_t in = p.i + di[dir], jn = p.j + dj[dir];
      for (; s.Inside(in, jn); in += di[dir], jn += dj[dir]) {
        std::uint64_t* const w = word(in * W + (jn >> 6));
        const std::uint64_t bit = Grid::BitOf(jn);
        if ((w[kOpen] & bit) == 0) break;
        ++walked;
        if (kHasHash && (w[kSlots + kHash] & bit)) {
          if (WaveState::SweptIn(w, axis) & bit) break;
          WaveState::SweptIn(w, axis) |= bit;
          if (in == s.edge_row) return c + 1;  // over the edge: the search from the last row is cut
          continue;
        }
        if ((w[kSeen] | w[front_slot]) & bit) break;
        std::uint64_t& next = w[next_slot];
        if (next & bit) continue;
        s.next.size += next == 0;  // a word gained, as the bit rows count
        next |= bit;
        s.next.MarkGroup(in, jn >> 6, true);
        if (s.GainEndsWave(in, bit)) return c + 1;
        if (s.L < s.list_capacity) {
          s.scratch.c2[static_cast<std::size_t>(s.L++)] = {static_cast<std::int32_t>(in),
                                                           static_cast<std::int32_t>(jn)};
        } else {
          s.next_listed = false;
        }
      }
    }
  }
  return -1;
}

// In chunks of kCheckEvery cells, the budget looked at between them, so
// that the loop over the cells keeps only its own state.
template <bool kHasHash>
CellStepEnd Run(WaveState& s, double budget, std::int64_t stop_after) {
  const auto limit = static_cast<std::int32_t>(std::min<std::int64_t>(s.K, stop_after));
  std::int64_t walked = 0;
  for (std::int32_t begin = 0, end; begin < s.K; begin = end) {
    const double work = Costs::kCell * begin + Costs::kWalk * static_cast<double>(walked);
    if (begin == limit || (begin > 0 && work > budget)) return {false, begin, walked};
    end = std::min(limit, begin + kCheckEvery);
    if (const std::int32_t taken = CellChunk<kHasHash>(s, begin, end, walked); taken >= 0) {
      return {true, taken, walked};
    }
  }
  return {false, s.K, walked};
}

}  // namespace

CellStepEnd CellStep(WaveState& state, double budget, std::int64_t stop_after) {
  return state.hashes != nullptr ? Run<true>(state, budget, stop_after) : Run<false>(state, budget, stop_after);
}

}  // namespace kordavin::internal
