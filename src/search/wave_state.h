// wave_state.h - the state of one breadth-first search in waves over bit
// rows, between waves and while a step runs: the recorded cells, the front
// and the next wave in their forms, and the invariants that tie them.
// Internal to the search.
//
// Wave r records the cells first reached with r + 1 slides from the start
// row (the grid's first row, or for the search from the last row its open
// cells, search/both_ends.h). A wave is one step over this state, the
// per-cell step (search/cell_step.h) or the bit-row step
// (search/bit_step.h), or the first then the second on what the first left;
// search/waves.h runs them.
//
// Why a slide may stop at any cell recorded before this wave: that cell
// sends (in this wave) or has sent (in its own) a slide in every direction,
// which walks on over every open cell up to the same wall and records each
// one not yet recorded; walking on would record nothing more, one wave late
// at best. A slide must not stop at a cell recorded in this wave: those
// cells lie on slides of this wave, and what lies beyond them is reached in
// this wave too.
//
// '#' cells never send slides, so they cannot stop slides that way. Instead
// each '#' cell keeps one swept bit per axis: a slide along that axis, in
// either sense, has walked over it. A later slide along the axis may stop
// there: in the same sense, the earlier slide walked on over everything
// beyond; in the opposite sense, the earlier slide came from beyond, from a
// front cell, and recorded every open non-'#' cell in between, so walking on
// meets only '#' cells before a recorded cell or that front cell. Either way
// walking on records nothing, and each '#' cell is walked at most twice per
// axis: the search stays linear on grids full of '#'.
//
// The first row's cells count as recorded from the start (every one is a
// stopping place, '#' cells swept on every axis), which only leaves out
// re-recording them, since they send their slides in wave 0. From the last
// row, its stopping places (open, not '#') are the start. With one row the
// first row is the goal, which Begin answers directly.
//
// Between waves (checked whole by BrokenInvariant):
//   kSeen   the cells recorded before the front (and the vertical swept bits
//           of '#' cells); the front's slot holds the front, disjoint from
//           kSeen; the next wave's slot is zero. Front and kSeen are zero
//           past column n - 1. The front holds no '#' cell after wave 0;
//           the first row's front, wave 0's, holds every cell of the row.
//   The front lies in rows [front_lo, front_hi] and is found by one of three
//   forms, whichever holds: the list c1 (K positions, after a per-cell
//   wave whose gains fitted), the notes (the words a bit-row wave gained,
//   while they fitted), or else its span of rows and their group bits.
//   VisitFront reads the one that holds, so that a scattered front costs
//   its size.
//   Group summaries (rows of kSummaryFrom groups or more): every group
//   holding a front word has its bit in groups_front (a bit may outlive its
//   words until the wave ends); groups_next is zero.
//   The carry rows and the pass's group rows are zero.
// While a step runs (after StartWave): it adds what it gains to the next
// wave's slot, to `next` (its size and notes), to the next summary and,
// while they fit, to c2 (L positions; next_listed false once they do not);
// GainEndsWave keeps the next wave's rows. A per-cell step moves each front
// cell into kSeen as it takes the cell up (its line is at hand then); after
// a bit-row step, Finish merges what is left of the front.
//
// Cost: StartWave O(1); Finish O(front); BrokenInvariant O(m W). Memory:
// none of its own; the planes and the scratch are the caller's.
// Tested through Lee in every form of tests/engine_forms.h, with the whole
// state checked after every wave (LeeOptions::verify_waves).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "grid.h"
#include "kernels/row.h"
#include "search/engine.h"
#include "search/scratch.h"

namespace kordavin::internal {

// The bit rows one search works on: the instance's grid, or the last rows
// that the search from the last row copies (both_ends.cpp).
struct Planes {
  std::int64_t m = 0, n = 0, W = 0;
  std::int64_t stride = kSlots;     // words per word position (grid.h)
  std::uint64_t* cells = nullptr;   // position 0's words
  std::uint64_t* hashes = nullptr;  // its '#' words, or null without '#'

  static Planes Of(const Grid& g) {
    return {g.m,           g.n, static_cast<std::int64_t>(g.W), static_cast<std::int64_t>(g.stride), g.cells.data(),
            g.hash_words()};
  }
};

// The row the search starts from: every cell of the first row, or the
// stopping places (open, not '#') of the last row.
enum class StartRow { kFirst, kLast };

// The state of one search. Its members are open to the files that run one
// wave:
// the two steps and waves.cpp, which runs them, write them and keep the
// contract above; the step choice reads them to predict a wave. Everyone
// else (the search from both ends, the route) reads the accessors.
struct WaveState {
  // A search on `planes` whose row 0 is row `origin` of the instance (a
  // search from the last row may hold only the last rows).
  WaveState(const Planes& planes, LeeScratch& scratch, const LeeOptions& options, StartRow start, std::int64_t origin);

  enum class Opening { kWavesToRun, kSolved, kNoSolution };
  // The start row as wave 0's front, unless that already answers (an empty
  // grid: no solution; one row: solved along the row, or not).
  Opening Begin();

  // Before a step: wave V + 1 begins, its next wave empty.
  void StartWave() {
    ++V;
    next_lo = m;
    next_hi = -1;
    L = 0;
    next_listed = true;
    next = NextWave{
        scratch.notes_next.data(), 0, notes_capacity, 0, summary ? scratch.groups_next.data() : scratch.group_sink,
        summary ? group_words : 0};
  }
  // Row `i` gained the cells `added` in the running wave: true when that
  // ends the wave (a gain in the goal row, or in the edge row).
  bool GainEndsWave(std::int64_t i, std::uint64_t added) {
    if (added == 0) return false;
    next_lo = std::min(next_lo, i);
    next_hi = std::max(next_hi, i);
    return i == goal_row || i == edge_row;
  }
  // After a whole wave: the old front joins the recorded cells and the next
  // wave becomes the front.
  void Finish();
  // Finish after a per-cell wave that took up its whole front, c1, and so
  // has moved every cell of it into kSeen already: only its group bits are
  // cleared, from the list.
  void FinishListed() {
    if (summary) {
      std::uint64_t* const bits = scratch.groups_front.data();
      for (std::int32_t c = 0; c < K; ++c) {
        const Position p = scratch.c1[static_cast<std::size_t>(c)];
        bits[p.i * group_words + GroupBitWord(GroupOf(p.j >> 6))] = 0;
      }
    }
    NextBecomesFront();
  }
  // The front's cells into c1 from the notes of the words the last wave
  // gained; false when there are none or they do not fit.
  bool ListFront();

  // After a wave of the first row's search that reached the last row: a
  // column of the last row where it did. O(W).
  std::int64_t GoalColumn() const;

  // The first invariant between waves that does not hold, or "". O(m W).
  std::string BrokenInvariant() const;

  // No cell was gained by the last wave: no wave will gain one.
  bool Exhausted() const { return front_size == 0; }

  // In the instance's rows: the rows that hold the front, and those that
  // hold any recorded cell.
  std::int64_t FrontLo() const { return origin + front_lo; }
  std::int64_t FrontHi() const { return origin + front_hi; }
  std::int64_t ReachLo() const { return origin + reach_lo; }
  std::int64_t ReachHi() const { return origin + reach_hi; }

  // Calls visit(i, w, bits) for the front's cells in the instance's rows
  // [lo, hi], a word (or part of one) at a time, until visit returns true;
  // returns whether it did.
  template <class Visit>
  bool VisitFront(std::int64_t lo, std::int64_t hi, Visit visit) const {
    return VisitLocalFront(lo - origin, hi - origin, [&](std::int64_t i, std::int64_t w, std::uint64_t bits) {
      return visit(origin + i, w, bits);
    });
  }
  // VisitFront in the planes' rows; the one place that picks the front's
  // form. kWhole: every row, without the checks of [lo, hi].
  template <bool kWhole = false, class Visit>
  bool VisitLocalFront(std::int64_t lo, std::int64_t hi, Visit visit) const;

  // Word w of the instance's row i, which these planes hold: the cells
  // recorded before the front, and those and the front.
  std::uint64_t SeenWord(std::int64_t i, std::int64_t w) const { return Seen((i - origin) * W + w); }
  std::uint64_t RecordedWord(std::int64_t i, std::int64_t w) const {
    const std::int64_t at = (i - origin) * W + w;
    return Seen(at) | Front(at);
  }

  // The words of word position `at` (grid.h).
  std::uint64_t OpenWord(std::int64_t at) const { return cells[stride * at + kOpen]; }
  std::uint64_t& Seen(std::int64_t at) const { return cells[stride * at + kSeen]; }
  std::uint64_t& Front(std::int64_t at) const { return cells[stride * at + front_slot]; }
  std::uint64_t& Next(std::int64_t at) const { return cells[stride * at + next_slot]; }
  std::uint64_t HashWord(std::int64_t at) const { return hashes[stride * at + kHash]; }
  // The swept bits of '#' cells along `axis`; the vertical axis uses kSeen.
  std::uint64_t& Swept(int axis, std::int64_t at) const { return SweptIn(cells + stride * at, axis); }
  // The same among the words of one word position (with '#', kHashSlots of
  // them from `position`), for a step that knows the stride at compile time.
  static std::uint64_t& SweptIn(std::uint64_t* position, int axis) {
    return axis == kVertical ? position[kSeen] : position[kSlots + axis];
  }
  // True when (i, j) lies in the planes; Open: and is open, where a slide may walk.
  // Its own comparisons rather than InGrid (grid.h): g++ 12 compiles the
  // per-cell step's slides into 8% more instructions through the call.
  bool Inside(std::int64_t i, std::int64_t j) const {
    return static_cast<std::uint64_t>(i) < static_cast<std::uint64_t>(m) &&
           static_cast<std::uint64_t>(j) < static_cast<std::uint64_t>(n);
  }
  bool Open(std::int64_t i, std::int64_t j) const {
    return Inside(i, j) && (OpenWord(i * W + (j >> 6)) & Grid::BitOf(j));
  }
  // The group bits of front row i (group_words words): its summary, or
  // every group where the rows keep none.
  const std::uint64_t* FrontGroups(std::int64_t i) const {
    return summary ? &scratch.groups_front[static_cast<std::size_t>(i * group_words)] : &all_groups;
  }

  static constexpr std::int64_t kNoNotes = -1;

  // The search, as made.
  const std::int64_t m, n, W;
  const std::int64_t stride;  // kSlots, or kHashSlots with '#'
  std::uint64_t* const cells;
  std::uint64_t* const hashes;  // null without '#'
  LeeScratch& scratch;
  const std::int64_t list_capacity;   // positions c1 and c2 may hold
  const std::int64_t notes_capacity;  // notes that count
  const StartRow start;
  const std::int64_t origin;    // the instance's row of the planes' row 0
  const std::int64_t goal_row;  // a gain here answers: the first row's search has the last row
  // A slide that walks onto this row (gains a cell there or walks on over a
  // '#' cell) ends the wave unfinished, as a gain in the goal row does; -1:
  // none. The search from the last row sets its first copied row, beyond
  // which it cannot see (search/both_ends.cpp).
  std::int64_t edge_row = -1;
  const std::int64_t groups;       // groups of kGroupWords words in a row
  const std::int64_t group_words;  // words of a row's group bits
  const bool summary;              // the rows keep group summaries
  const std::uint64_t all_groups;  // a row's group bits without a summary
  const int dense_groups;          // LeeOptions::dense_groups

  // Between waves.
  int front_slot = kWaveA, next_slot = kWaveB;
  std::int32_t V = -1;  // the running (or last) wave's number: -1 before the first
  std::int32_t K = 0;   // entries of c1, when the front is listed
  // The front: its rows, and its size in word gains (NextWave::size), the
  // step choice's measure; whether c1 lists it, and its notes (kNoNotes:
  // lost or not taken).
  std::int64_t front_lo = 0, front_hi = -1, front_size = 0;
  bool front_listed = false;
  std::int64_t front_notes = kNoNotes;
  std::int64_t reach_lo = 0, reach_hi = -1;  // rows holding recorded cells

  // The running wave: its next wave's rows, list (L entries of c2, which
  // hold it all while next_listed) and size and notes.
  std::int64_t next_lo = 0, next_hi = -1;
  std::int32_t L = 0;
  bool next_listed = false;
  NextWave next;

 private:
  // The last step of Finish: the next wave's slots, lists and summary
  // become the front's, and the front's (all zero) the next wave's.
  void NextBecomesFront() {
    std::swap(scratch.groups_front, scratch.groups_next);
    std::swap(front_slot, next_slot);
    std::swap(scratch.c1, scratch.c2);
    std::swap(scratch.notes_front, scratch.notes_next);
    K = L;
    front_listed = next_listed;
    front_notes = next.noted <= notes_capacity ? next.noted : kNoNotes;
    front_lo = next_lo;
    front_hi = next_hi;
    if (next_lo <= next_hi) {
      reach_lo = std::min(reach_lo, next_lo);
      reach_hi = std::max(reach_hi, next_hi);
    }
    front_size = next.size;
  }
  bool OneRowSolved() const;
  void Start();
};

template <bool kWhole, class Visit>
bool WaveState::VisitLocalFront(std::int64_t lo, std::int64_t hi, Visit visit) const {
  if (front_listed) {
    const Position* list = &scratch.c1[0];
    for (std::int32_t s = 0, count = K; s < count; ++s) {
      const Position p = list[s];
      if ((kWhole || (p.i >= lo && p.i <= hi)) && visit(p.i, p.j >> 6, Grid::BitOf(p.j))) return true;
    }
    return false;
  }
  if (front_notes != kNoNotes) {
    const WordNote* notes = &scratch.notes_front[0];
    for (std::int64_t k = 0, count = front_notes; k < count; ++k) {
      const WordNote note = notes[k];
      if ((kWhole || (note.i >= lo && note.i <= hi)) && visit(note.i, note.w, note.bits)) return true;
    }
    return false;
  }
  for (std::int64_t i = std::max(lo, front_lo); i <= std::min(hi, front_hi); ++i) {
    const std::uint64_t* front_groups = FrontGroups(i);
    for (std::int64_t k = 0; k < group_words; ++k) {
      for (std::uint64_t x = front_groups[k]; x != 0; x &= x - 1) {
        const std::int64_t first = FirstWordOf(64 * k + std::countr_zero(x));
        for (std::int64_t w = first; w < std::min(first + kGroupWords, W); ++w) {
          if (visit(i, w, Front(i * W + w))) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace kordavin::internal
