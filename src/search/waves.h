// waves.h - one breadth-first search in waves over bit rows: its state, the
// step choice, and the bookkeeping between waves. Internal to the search.
//
// Wave r records the cells first reached with r + 1 slides from the start
// row (the grid's first row, or for the search from the last row its open
// cells, search/both_ends.h). Each wave takes one of two steps:
//   the per-cell step (cell_step.cpp) walks each slide of each front cell
//     through the planes, a cell at a time;
//   the bit-row step (bit_step.cpp) carries the whole front a word of cells
//     at a time, one pass down the rows and one pass up.
// Choice: the per-cell step costs a step per cell walked, the bit rows about
// a word per row spanned, twice; the per-cell wave runs while
// |front| * (steps per front cell, measured on the last per-cell wave)
// <= cells_per_word * (words of the rows the front spans), and needs the
// front listed (it fits in the lists).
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
// The start row's cells count as recorded from the start (every one is a
// stopping place, '#' cells swept on every axis), which only leaves out
// re-recording them, since they send their slides in wave 0. With one row
// the first row is the goal, which Begin answers directly.
//
// State between waves (checked whole by BrokenInvariant):
//   kSeen   the cells recorded before the front (and the vertical swept bits
//           of '#' cells); the front's slot holds the front, disjoint from
//           kSeen; the next wave's slot is zero. Front and kSeen are zero
//           past column n - 1, and the front holds no '#' cell.
//   The front lies in rows [front_lo, front_hi] and is found by one of three
//   forms, whichever holds: the list c1 (K positions, after a per-cell
//   wave whose gains fitted), the notes (the words a bit-row wave gained,
//   while they fitted), or else only its span of rows. VisitFront reads the
//   one that holds, so that a scattered front costs its size.
//   The carry rows are zero.
// A per-cell wave moves each front cell into kSeen as it takes the cell up
// (its line is at hand then); a bit-row wave merges the front after both
// passes.
//
// Cost: a wave's step as its file says; between waves, the front's merge
// and the swap of the roles, O(front). Memory: none of its own beyond this
// object; the planes and the scratch are the caller's.
// Tested through Lee in every form of tests/engine_forms.h, with the whole
// state checked after every wave (LeeOptions::verify_waves).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "grid.h"
#include "search/options.h"
#include "search/row_sweep.h"
#include "search/scratch.h"

namespace kordavin {

// The bit rows one search works on: the instance's grid, or the last rows
// that the search from the last row copies (both_ends.cpp).
struct Planes {
  std::int64_t m = 0, n = 0, W = 0;
  std::uint64_t* cells = nullptr;   // kSlots words per word position (grid.h)
  std::uint64_t* hashes = nullptr;  // likewise, or null without '#'

  static Planes Of(const Grid& g) {
    return {g.m, g.n, static_cast<std::int64_t>(g.W), g.cells.data(), g.hashes.data()};
  }
};

// The row the search starts from: every cell of the first row, or the open
// cells of the last row.
enum class StartRow { kFirst, kLast };

class Waves {
 public:
  // A search on `planes` whose row 0 is row `origin` of the instance (a
  // search from the last row may hold only the last rows).
  Waves(const Planes& planes, LeeScratch& scratch, const LeeOptions& options, StartRow start,
        std::int64_t origin = 0);

  enum class Opening { kWavesToRun, kSolved, kNoSolution };
  // The start row as wave 0's front, unless that already answers (an empty
  // grid: no solution; one row: solved along the row, or not).
  Opening Begin();

  // One wave: true when it reached the goal row; the wave is then left
  // unfinished, with the cells recorded before it still in kSeen or the front.
  bool Wave();

  // Waves until one reaches the goal row (true) or none gains a cell.
  bool RunToEnd();

  // A cell gained in row `row` of the planes ends the search; -1: none. The
  // first row's search has the last row; the last row's has none unless set.
  void SetGoalRow(std::int64_t row) { goal_row_ = row; }

  // No cell was gained by the last wave: no wave will gain one.
  bool Exhausted() const { return front_size_ == 0; }
  // The running wave's number (V): -1 before the first.
  std::int32_t V() const { return V_; }
  // Steps the next wave will take, about: cells walked or words passed.
  double NextWaveWork() const;
  const WaveCounts& counts() const { return counts_; }

  // In the instance's rows: the rows that hold the front, and those that
  // hold any recorded cell.
  std::int64_t front_lo() const { return origin_ + front_lo_; }
  std::int64_t front_hi() const { return origin_ + front_hi_; }
  std::int64_t reach_lo() const { return origin_ + reach_lo_; }
  std::int64_t reach_hi() const { return origin_ + reach_hi_; }

  // Calls visit(i, w, bits) for the front's cells in the instance's rows
  // [lo, hi], a word (or part of one) at a time, until visit returns true;
  // returns whether it did.
  template <class Visit>
  bool VisitFront(std::int64_t lo, std::int64_t hi, Visit visit) const {
    return VisitLocalFront(lo - origin_, hi - origin_, [&](std::int64_t i, std::int64_t w, std::uint64_t bits) {
      return visit(origin_ + i, w, bits);
    });
  }
  // Word w of the instance's row i, which these planes hold: the cells
  // recorded before the front, and those and the front.
  std::uint64_t SeenWord(std::int64_t i, std::int64_t w) const { return Seen((i - origin_) * W_ + w); }
  std::uint64_t RecordedWord(std::int64_t i, std::int64_t w) const {
    const std::int64_t at = (i - origin_) * W_ + w;
    return Seen(at) | Front(at);
  }

  // The first invariant of the state between waves that does not hold, or
  // "" (see the header). O(m W).
  std::string BrokenInvariant() const;

 private:
  // The words of word position `at` (grid.h).
  std::uint64_t OpenWord(std::int64_t at) const { return cells_[kSlots * at + kOpen]; }
  std::uint64_t& Seen(std::int64_t at) const { return cells_[kSlots * at + kSeen]; }
  std::uint64_t& Front(std::int64_t at) const { return cells_[kSlots * at + front_slot_]; }
  std::uint64_t& Next(std::int64_t at) const { return cells_[kSlots * at + next_slot_]; }
  std::uint64_t HashWord(std::int64_t at) const { return hashes_[kSlots * at + kHash]; }
  // The swept bits of '#' cells along `axis`; the vertical axis uses kSeen.
  std::uint64_t& Swept(int axis, std::int64_t at) const {
    return axis == kVertical ? cells_[kSlots * at + kSeen] : hashes_[kSlots * at + axis];
  }

  // True when (i, j) lies in the planes; OK: and is open, where a slide may walk.
  bool Inside(std::int64_t i, std::int64_t j) const {
    return static_cast<std::uint64_t>(i) < static_cast<std::uint64_t>(m_) &&
           static_cast<std::uint64_t>(j) < static_cast<std::uint64_t>(n_);
  }
  bool OK(std::int64_t i, std::int64_t j) const { return Inside(i, j) && (OpenWord(i * W_ + (j >> 6)) >> (j & 63) & 1); }
  bool OneRowSolved() const;
  void Start();
  double SpanWords() const { return static_cast<double>(front_hi_ - front_lo_ + 1) * static_cast<double>(W_); }
  bool ListFront();
  // Row `i` gained the cells `added`: true when it is the goal row.
  bool Gained(std::int64_t i, std::uint64_t added) {
    if (added == 0) return false;
    next_lo_ = std::min(next_lo_, i);
    next_hi_ = std::max(next_hi_, i);
    return i == goal_row_;
  }
  void Prefetch(const Position& p) const;
  template <bool kHasHash>
  bool CellStep();  // cell_step.cpp
  bool BitStep();   // bit_step.cpp
  template <bool kHasHash, bool kDown>
  bool SweepRows();  // bit_step.cpp
  void Finish(bool front_merged);
  // VisitFront in the planes' rows; the one place that picks the front's
  // form. kWhole: every row, without the checks of [lo, hi].
  template <bool kWhole = false, class Visit>
  bool VisitLocalFront(std::int64_t lo, std::int64_t hi, Visit visit) const;

  static constexpr double kGuessedSteps = 16;  // eight slides of two cells
  static constexpr std::int64_t kNoNotes = -1;

  const std::int64_t m_, n_, W_;
  std::uint64_t* const cells_;
  std::uint64_t* const hashes_;  // null without '#'
  LeeScratch& scratch_;
  const double cells_per_word_;
  const std::int64_t list_capacity_;   // positions c1 and c2 may hold
  const std::int64_t notes_capacity_;  // notes that count
  const bool avx2_;                    // '#'-free rows with front words take SweepRowAvx2
  const bool verify_;
  const StartRow start_;
  const std::int64_t origin_;          // the instance's row of the planes' row 0
  std::int64_t goal_row_;

  int front_slot_ = kWaveA, next_slot_ = kWaveB;
  std::int32_t V_ = -1;
  std::int32_t K_ = 0, L_ = 0;  // entries of c1 (the front) and c2 (the next wave)
  double steps_per_cell_ = kGuessedSteps;
  std::int64_t steps_ = 0;  // cells walked by the running per-cell wave

  // The front: its rows, and its size in cells (after a per-cell wave) or
  // in words gained (after a bit-row wave), the measure for the step choice;
  // whether c1 lists it, and its notes (kNoNotes: lost or not taken).
  std::int64_t front_lo_ = 0, front_hi_ = -1, front_size_ = 0;
  bool front_listed_ = false;
  std::int64_t front_notes_ = kNoNotes;
  // The next wave, likewise; its size and notes in next_.
  std::int64_t next_lo_ = 0, next_hi_ = -1;
  bool next_listed_ = false;
  NextWave next_;
  std::int64_t reach_lo_ = 0, reach_hi_ = -1;  // rows holding recorded cells
  WaveCounts counts_;
};

template <bool kWhole, class Visit>
bool Waves::VisitLocalFront(std::int64_t lo, std::int64_t hi, Visit visit) const {
  if (front_listed_) {
    const Position* list = &scratch_.c1[0];
    for (std::int32_t s = 0, count = K_; s < count; ++s) {
      const Position p = list[s];
      if ((kWhole || (p.i >= lo && p.i <= hi)) && visit(p.i, p.j >> 6, Grid::BitOf(p.j))) return true;
    }
    return false;
  }
  if (front_notes_ != kNoNotes) {
    const WordNote* notes = &scratch_.notes_front[0];
    for (std::int64_t k = 0, count = front_notes_; k < count; ++k) {
      const WordNote note = notes[k];
      if ((kWhole || (note.i >= lo && note.i <= hi)) && visit(note.i, note.w, note.bits)) return true;
    }
    return false;
  }
  for (std::int64_t i = std::max(lo, front_lo_); i <= std::min(hi, front_hi_); ++i) {
    for (std::int64_t w = 0; w < W_; ++w) {
      if (visit(i, w, Front(i * W_ + w))) return true;
    }
  }
  return false;
}

}  // namespace kordavin
