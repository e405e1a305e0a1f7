// cell_step.cpp - the per-cell step. See cell_step.h.
#include "search/cell_step.h"

#include <algorithm>
#include <bit>
#include <utility>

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

template <bool kHasHash, bool kRowWords, std::size_t kDir>
bool Slide(WaveState& s, Position p, std::int64_t& walked);

// A cell gained by a slide into c2 while it has room; else the next wave is
// no longer listed whole.
inline void ListGain(WaveState& s, std::int64_t i, std::int64_t j) {
  if (s.L < s.list_capacity) {
    s.scratch.c2[static_cast<std::size_t>(s.L++)] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)};
  } else {
    s.next_listed = false;
  }
}

// A slide along the row (kDj: +1 or -1), a word at a time: the cells from
// its first up to the first that stops it (blocked, past the row's end,
// recorded, or a '#' cell swept along the row) are walked over at once;
// its '#' cells are swept, the others that the next wave does not hold yet
// gained, in one word. The same cells as walked one at a time; where the
// wave ends (a gain in the goal or edge row, a '#' walked in the edge row)
// the rest of that word's cells are in the next wave too, which no one
// reads (the wave is left unfinished).
template <bool kHasHash, std::int64_t kDj>
bool SlideAlongTheRow(WaveState& s, const Position p, std::int64_t& walked) {
  constexpr std::int64_t kS = kStride<kHasHash>;
  const std::int64_t i = p.i;
  std::uint64_t* const row = s.cells + kS * i * s.W;
  for (std::int64_t j = p.j + kDj; j >= 0 && j < s.n;) {
    const std::int64_t w = j >> 6;
    const int b = static_cast<int>(j & 63);
    std::uint64_t* const position = row + kS * w;
    std::uint64_t recorded = position[kSeen] | position[s.front_slot];
    std::uint64_t h = 0;
    if constexpr (kHasHash) {
      h = position[kSlots + kHash];
      recorded = (recorded & ~h) | (WaveState::SweptIn(position, kHorizontal) & h);
    }
    const std::uint64_t stop = ~position[kOpen] | recorded;  // the open bits past column n - 1 are zero
    // The run: cells b, b + kDj, ... before the first stop, and whether
    // that stop lies in this word.
    std::int64_t length;
    bool stopped;
    std::uint64_t run;
    if constexpr (kDj > 0) {
      const std::uint64_t ahead = stop >> b;
      stopped = ahead != 0;
      length = stopped ? std::countr_zero(ahead) : 64 - b;
      run = LowBits(length) << b;
    } else {
      const std::uint64_t behind = stop << (63 - b);
      stopped = behind != 0;
      length = stopped ? std::countl_zero(behind) : b + 1;
      // Cells b - length + 1 .. b; no shift by 64 where the word's first
      // cell in the slide's order, b = 63, stops it at once.
      run = LowBits(b + 1) & ~LowBits(b + 1 - length);
    }
    walked += length;
    if constexpr (kHasHash) {
      if (run & h) {
        WaveState::SweptIn(position, kHorizontal) |= run & h;
        if (i == s.edge_row) return true;  // over the edge: the search from the last row is cut
        run &= ~h;
      }
    }
    std::uint64_t& next = position[s.next_slot];
    if (const std::uint64_t gain = run & ~next; gain != 0) {
      s.next.size += next == 0;  // a word gained, as the bit rows count
      next |= gain;
      s.next.MarkGroup(i, w, true);
      if (s.GainEndsWave(i, gain)) return true;
      for (std::uint64_t x = gain; x != 0; x &= x - 1) ListGain(s, i, 64 * w + std::countr_zero(x));
    }
    if (stopped) return false;
    j = kDj > 0 ? 64 * (w + 1) : 64 * w - 1;
  }
  return false;
}

// Takes up front cell p: it moves into kSeen and sends its slides; true at
// a gain that ends the wave. `walked` counts the cells the slides walk over.
// kRowWords: the slides along the row a word at a time (SlideAlongTheRow),
// which pays where they run long, as in a maze, and costs a few percent
// where every slide is a cell or two, as on the tiny fronts.
template <bool kHasHash, bool kRowWords>
inline bool TakeUp(WaveState& s, const Position p, std::int64_t& walked) {
  constexpr std::int64_t kS = kStride<kHasHash>;
  std::uint64_t* const cells = s.cells;
  const std::int64_t W = s.W;
  const int front_slot = s.front_slot;
  // The words of word position `at`: slot k is word(at)[k]; with '#', the
  // '#' word is word(at)[kSlots + kHash], the swept bits WaveState::SweptIn.
  auto word = [cells](std::int64_t at) { return cells + kS * at; };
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
  const std::int64_t b = p.j & 63;
  if (b != 0 && b != 63) {
    // The three rows' words hold all eight neighbours: three bits of each
    // row's cells that a slide may step on (a row past the grid's edge:
    // none; past column n - 1 the open bits are zero). A '#' cell stops a
    // slide when it is swept along the slide's axis: in the row above,
    // the cells at b - 1, b, b + 1 lie on the diagonal, vertical and
    // anti-diagonal axes; in the row below on the anti-diagonal, vertical
    // and diagonal ones; in the cell's own row on the horizontal one.
    const std::int64_t at = p.i * W + (p.j >> 6);
    auto free3 = [&](std::int64_t i, std::int64_t row_at, int left, int middle, int right) -> unsigned {
      if (static_cast<std::uint64_t>(i) >= static_cast<std::uint64_t>(s.m)) return 0;
      std::uint64_t* const w = word(row_at);
      std::uint64_t stop = w[kSeen] | w[front_slot];
      if constexpr (kHasHash) {
        const std::uint64_t h = w[kSlots + kHash];
        const std::uint64_t swept = (WaveState::SweptIn(w, left) & Grid::BitOf(p.j - 1)) |
                                    (WaveState::SweptIn(w, middle) & Grid::BitOf(p.j)) |
                                    (WaveState::SweptIn(w, right) & Grid::BitOf(p.j + 1));
        stop = (stop & ~h) | (swept & h);
      }
      return static_cast<unsigned>((w[kOpen] & ~stop) >> (b - 1)) & 7u;
    };
    const unsigned up = free3(p.i - 1, at - W, kDiagonal, kVertical, kAntiDiagonal);
    const unsigned row = free3(p.i, at, kHorizontal, kHorizontal, kHorizontal);
    const unsigned down = free3(p.i + 1, at + W, kAntiDiagonal, kVertical, kDiagonal);
    // Bits 0..7 in directions.h order: N, NE, E, SE, S, SW, W, NW.
    moves = (up >> 1 & 1) | (up >> 2 & 1) << 1 | (row >> 2 & 1) << 2 | (down >> 2 & 1) << 3 | (down >> 1 & 1) << 4 |
            (down & 1) << 5 | (row & 1) << 6 | (up & 1) << 7;
  } else {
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
  }
  // Each slide with its direction known at compile time: no table read
  // between a move and its first cell.
  bool ended = false;
  [&]<std::size_t... kDir>(std::index_sequence<kDir...>) {
    ((ended = ended || ((moves >> kDir & 1) != 0 && Slide<kHasHash, kRowWords, kDir>(s, p, walked))), ...);
  }
  (std::make_index_sequence<8>{});
  return ended;
}

// The slide from p in direction kDir, whose first cell is open and can be
// stepped on: walks on until a wall, the grid's edge or a recorded cell;
// true at a gain that ends the wave.
template <bool kHasHash, bool kRowWords, std::size_t kDir>
inline bool Slide(WaveState& s, const Position p, std::int64_t& walked) {
  constexpr std::int64_t kS = kStride<kHasHash>;
  constexpr std::int64_t kDi = di[kDir], kDj = dj[kDir];
  constexpr int kAxis = kAxisOf[kDir];
  if constexpr (kRowWords && kDi == 0) return SlideAlongTheRow<kHasHash, kDj>(s, p, walked);
  std::uint64_t* const cells = s.cells;
  const std::int64_t W = s.W;
  const int front_slot = s.front_slot, next_slot = s.next_slot;
  std::int64_t in = p.i + kDi, jn = p.j + kDj;
  for (; s.Inside(in, jn); in += kDi, jn += kDj) {
    std::uint64_t* const w = cells + kS * (in * W + (jn >> 6));
    const std::uint64_t bit = Grid::BitOf(jn);
    if ((w[kOpen] & bit) == 0) break;
    ++walked;
    if (kHasHash && (w[kSlots + kHash] & bit)) {
      if (WaveState::SweptIn(w, kAxis) & bit) break;
      WaveState::SweptIn(w, kAxis) |= bit;
      if (in == s.edge_row) return true;  // over the edge: the search from the last row is cut
      continue;
    }
    if ((w[kSeen] | w[front_slot]) & bit) break;
    std::uint64_t& next = w[next_slot];
    if (next & bit) continue;
    s.next.size += next == 0;  // a word gained, as the bit rows count
    next |= bit;
    s.next.MarkGroup(in, jn >> 6, true);
    if (s.GainEndsWave(in, bit)) return true;
    ListGain(s, in, jn);
  }
  return false;
}

// Cells [begin, end) of the list: -1, or where the wave ended, the number
// of cells taken up; `walked` counts the cells the slides walk over.
template <bool kHasHash>
std::int32_t CellChunk(WaveState& s, std::int32_t begin, std::int32_t end, std::int64_t& walked) {
  for (std::int32_t c = begin; c < end; ++c) {
    if (c + kAhead < s.K) Prefetch<kHasHash>(s, s.scratch.c1[static_cast<std::size_t>(c) + kAhead]);
    if (TakeUp<kHasHash, true>(s, s.scratch.c1[static_cast<std::size_t>(c)], walked)) return c + 1;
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
    const double work = Costs::PerCell(begin, static_cast<double>(walked));
    if (begin == limit || (begin > 0 && work > budget)) return {false, begin, walked};
    end = std::min(limit, begin + kCheckEvery);
    if (const std::int32_t taken = CellChunk<kHasHash>(s, begin, end, walked); taken >= 0) {
      return {true, taken, walked};
    }
  }
  return {false, s.K, walked};
}

template <bool kHasHash>
TinyWavesEnd RunTiny(WaveState& s, const TinyBounds& bounds) {
  TinyWavesEnd end{false, false, 0, 0, 0};
  for (;;) {
    s.StartWave();
    s.next.noted = s.notes_capacity + 1;  // the list serves instead
    ++end.waves;
    end.taken += s.K;
    std::int64_t walked = 0;
    const Position* const front = s.scratch.c1.data();
    for (std::int32_t c = 0, count = s.K; c < count; ++c) {
      if (TakeUp<kHasHash, false>(s, front[c], walked)) {
        end.found = true;
        end.walked += walked;
        return end;
      }
    }
    end.walked += walked;
    s.FinishListed();
    end.tiny = s.K >= 1 && s.K <= bounds.cells && s.front_listed && walked <= bounds.walk &&
               (s.front_hi < bounds.avoid_lo || s.front_lo > bounds.avoid_hi);
    if (!end.tiny || end.waves == bounds.waves) return end;
  }
}

}  // namespace

TinyWavesEnd TinyWaves(WaveState& state, const TinyBounds& bounds) {
  return state.hashes != nullptr ? RunTiny<true>(state, bounds) : RunTiny<false>(state, bounds);
}

CellStepEnd CellStep(WaveState& state, double budget, std::int64_t stop_after) {
  return state.hashes != nullptr ? Run<true>(state, budget, stop_after) : Run<false>(state, budget, stop_after);
}

}  // namespace kordavin::internal
