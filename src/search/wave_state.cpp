// wave_state.cpp - the waves' bookkeeping: the start, the front's forms,
// the hand-over from one wave to the next, and the invariant check. See
// wave_state.h.
#include "search/wave_state.h"

#include <bit>
#include <cassert>

namespace kordavin::internal {

WaveState::WaveState(const Planes& planes, LeeScratch& memory, const LeeOptions& options, StartRow start_row,
                     std::int64_t origin_row)
    : m(planes.m),
      n(planes.n),
      W(planes.W),
      stride(planes.stride),
      cells(planes.cells),
      hashes(planes.hashes),
      scratch(memory),
      list_capacity(static_cast<std::int64_t>(std::min(options.list_capacity, memory.c1.size()))),
      notes_capacity(std::min(static_cast<std::int64_t>(options.list_capacity),
                              static_cast<std::int64_t>(memory.notes_next.size()) - 1)),
      start(start_row),
      origin(origin_row),
      goal_row(start_row == StartRow::kFirst ? planes.m - 1 : -1),
      groups(GroupsOf(planes.W)),
      group_words(GroupBitWords(planes.W)),
      summary(groups >= kSummaryFrom),
      all_groups(LowBits(groups)),
      dense_groups(options.dense_groups) {
  assert(origin >= 0);
  assert(m < 2 || scratch.carry.size() >= 3 * static_cast<std::size_t>(W));
  assert(!summary || scratch.groups_front.size() >= static_cast<std::size_t>(m * group_words));
  assert(scratch.pass_groups.size() >= static_cast<std::size_t>(3 * group_words));
}

WaveState::Opening WaveState::Begin() {
  V = -1;
  K = L = 0;
  if (m == 0 || n == 0) return Opening::kNoSolution;
  if (m == 1) {
    V = 0;
    return OneRowSolved() ? Opening::kSolved : Opening::kNoSolution;
  }
  Start();
  return Opening::kWavesToRun;
}

// One row: every open non-'#' cell is reached in wave 0 by the slide along
// the row from its neighbour, a start; with n = 1 there is no slide at all.
bool WaveState::OneRowSolved() const {
  if (n < 2) return false;
  for (std::int64_t w = 0; w < W; ++w) {
    const std::uint64_t h = hashes != nullptr ? HashWord(w) : 0;
    if (OpenWord(w) & ~h) return true;
  }
  return false;
}

// Wave 0's front is the whole first row, which counts as recorded; from the
// last row, its stopping places.
void WaveState::Start() {
  const std::int64_t i = start == StartRow::kLast ? m - 1 : 0;
  front_size = 0;
  // A search begun again finds the summaries of the one before.
  std::fill(scratch.groups_front.begin(), scratch.groups_front.end(), std::uint64_t{0});
  std::fill(scratch.groups_next.begin(), scratch.groups_next.end(), std::uint64_t{0});
  for (std::int64_t w = 0; w < W; ++w) {
    std::uint64_t row = LowBits(n - 64 * w);
    if (start == StartRow::kLast) row &= OpenWord(i * W + w) & ~(hashes != nullptr ? HashWord(i * W + w) : 0);
    Front(i * W + w) = row;
    Seen(i * W + w) = row;
    front_size += row != 0;
    // Only the groups that hold front words: a wave clears the summary at
    // the cost of the front's form, which may list only its cells.
    if (summary && row != 0) {
      const std::int64_t g = GroupOf(w);
      scratch.groups_front[static_cast<std::size_t>(i * group_words + GroupBitWord(g))] |= GroupBit(g);
    }
    if (hashes != nullptr && start == StartRow::kFirst) {
      for (int axis = kHorizontal; axis < static_cast<int>(kSlots); ++axis) Swept(axis, w) = HashWord(w);
    }
  }
  front_lo = front_hi = reach_lo = reach_hi = i;
  front_listed = false;
  front_notes = 0;  // the row as notes, when they have room
  for (std::int64_t w = 0; w < W && front_notes <= notes_capacity; ++w) {
    scratch.notes_front[static_cast<std::size_t>(front_notes++)] = {static_cast<std::int32_t>(i),
                                                                    static_cast<std::int32_t>(w), Front(i * W + w)};
  }
  if (front_notes > notes_capacity) front_notes = kNoNotes;
}

// The front's cells into c1 from the notes of the words the last wave
// gained, when that wave took the bit rows; false when they do not fit. The
// grid itself is not read: a front scattered over many rows would cost a
// cache miss a row.
bool WaveState::ListFront() {
  if (front_notes == kNoNotes) return false;  // more words than the lists hold
  K = 0;
  for (std::int64_t k = 0; k < front_notes; ++k) {
    const WordNote& note = scratch.notes_front[static_cast<std::size_t>(k)];
    for (std::uint64_t x = note.bits; x != 0; x &= x - 1) {
      if (K == list_capacity) return false;
      const std::int64_t j = 64 * static_cast<std::int64_t>(note.w) + std::countr_zero(x);
      scratch.c1[static_cast<std::size_t>(K++)] = {note.i, static_cast<std::int32_t>(j)};
    }
  }
  front_listed = true;
  return true;
}

// The wave left the goal row's gains in its next-wave slot (which is zero
// between waves, so every bit there is one).
std::int64_t WaveState::GoalColumn() const {
  assert(goal_row >= 0);
  for (std::int64_t w = 0; w < W; ++w) {
    const std::uint64_t gained = Next(goal_row * W + w);
    if (gained != 0) return 64 * w + std::countr_zero(gained);
  }
  return -1;
}

// The old front joins the recorded cells, and the next wave becomes the
// front.
void WaveState::Finish() {
  {
    std::uint64_t* const words = cells;
    const std::int64_t row_words = W, position = stride;
    const int front = front_slot;
    VisitLocalFront<true>(0, m - 1, [words, row_words, position, front](std::int64_t i, std::int64_t w, std::uint64_t) {
      std::uint64_t* const word = words + position * (i * row_words + w);
      word[kSeen] |= word[front];
      word[front] = 0;
      return false;
    });
  }
  if (summary) {  // the front's group bits cleared, at the cost of its form
    std::uint64_t* const bits = scratch.groups_front.data();
    const std::int64_t row_bits = group_words;
    VisitLocalFront<true>(0, m - 1, [bits, row_bits](std::int64_t i, std::int64_t w, std::uint64_t) {
      bits[i * row_bits + GroupBitWord(GroupOf(w))] = 0;
      return false;
    });
  }
  NextBecomesFront();
}

std::string WaveState::BrokenInvariant() const {
  const std::uint64_t last_word = LastWordBits(n);
  const std::int64_t start_row = start == StartRow::kLast ? m - 1 : 0;
  std::int64_t front_cells = 0;
  for (std::int64_t i = 0; i < m; ++i) {
    for (std::int64_t w = 0; w < W; ++w) {
      const std::int64_t at = i * W + w;
      const std::uint64_t in_row = w == W - 1 ? last_word : ~std::uint64_t{0};
      const std::uint64_t h = hashes != nullptr ? HashWord(at) : 0;
      const std::uint64_t front = Front(at), seen = Seen(at);
      const char* broken = nullptr;
      if (Next(at) != 0) broken = "the next wave's slot is not zero";
      else if (front & seen) broken = "a front cell is also in kSeen";
      else if ((front | seen) & ~in_row) broken = "a recorded cell past the last column";
      else if (front & h) broken = "a '#' cell in the front";
      else if (i != start_row && (front & ~OpenWord(at))) broken = "a blocked cell in the front";
      else if (front != 0 && (i < front_lo || i > front_hi)) broken = "a front cell outside its rows";
      else if ((front | (seen & ~h)) != 0 && (i < reach_lo || i > reach_hi))
        broken = "a recorded cell outside the reached rows";
      else if (summary && front != 0 && !(FrontGroups(i)[GroupBitWord(GroupOf(w))] & GroupBit(GroupOf(w)))) {
        broken = "a front word outside the front's groups";
      }
      if (broken != nullptr)
        return std::string(broken) + " at row " + std::to_string(i) + ", word " + std::to_string(w);
      front_cells += std::popcount(front);
    }
  }
  for (std::uint64_t word : scratch.carry) {
    if (word != 0) return "a carry word is not zero between waves";
  }
  for (std::uint64_t word : scratch.pass_groups) {
    if (word != 0) return "a pass's group word is not zero between waves";
  }
  for (std::uint64_t word : scratch.groups_next) {
    if (word != 0) return "the next wave's summary is not zero between waves";
  }
  if (front_listed) {
    if (K != front_cells)
      return "the list holds " + std::to_string(K) + " cells, the front " + std::to_string(front_cells);
    for (std::int32_t s = 0; s < K; ++s) {
      const Position p = scratch.c1[static_cast<std::size_t>(s)];
      if (p.i < 0 || p.i >= m || p.j < 0 || p.j >= n || !(Front(p.i * W + (p.j >> 6)) & Grid::BitOf(p.j))) {
        return "the list names a cell out of the front";
      }
    }
  } else if (front_notes != kNoNotes) {
    std::int64_t noted = 0;  // words may be noted twice (both passes), their bits apart
    for (std::int64_t k = 0; k < front_notes; ++k) {
      const WordNote& note = scratch.notes_front[static_cast<std::size_t>(k)];
      if (note.i < 0 || note.i >= m || note.w < 0 || note.w >= W || (note.bits & ~Front(note.i * W + note.w))) {
        return "a note names cells out of the front";
      }
      noted += std::popcount(note.bits);
    }
    if (noted != front_cells)
      return "the notes hold " + std::to_string(noted) + " cells, the front " + std::to_string(front_cells);
  }
  return "";
}

}  // namespace kordavin::internal
