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
// Choice: each step's time is predicted from the front and a rate measured
// on the waves that step ran (in Ticks): the per-cell step's per front
// cell, the bit rows' per row and word of the front. The rates are sums of
// time over sums of units, halved at each new measure, so that a wave whose
// slides ran far (a two-cell front walking a corridor) moves the rate
// without ruling it. A wave takes the per-cell step when its prediction is
// at most per_cell_bias times the bit rows' and the front can be listed;
// once it has run for the bit rows' predicted time, it hands the rest of
// its front to a bit-row pass, so that a per-cell wave costs at most about
// twice the bit rows'. A step not taken is tried again once the other has
// spent kExplore times its predicted time since it last ran: a rate that
// has gone stale (the grid changed) is measured again, and no choice locks
// in. Both trials come after 64 times the step's prediction: at 16 the bit
// rows' trials (which cannot be cut short) cost the maze family 7%, and the
// per-cell trials (which hand over, but whose rate comes from small fronts
// and so promises too much on wide ones) half again of random 0.55's time.
// Handing over is exact: the front cells not yet taken up are still the
// front's, those taken up are recorded, and the bit rows gain what the
// rest's slides reach, beside what the per-cell part gained.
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
// row, its stopping places (open, not '#') are the start. With one row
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
//   while they fitted), or else its span of rows and their group bits.
//   VisitFront reads the one that holds, so that a scattered front costs
//   its size.
//   Group summaries (rows of kSummaryFrom groups or more): every group
//   holding a front word has its bit in groups_front (a bit may outlive its
//   words until the wave ends); groups_next is zero.
//   The carry rows and the pass's group rows are zero.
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
#include <bit>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "grid.h"
#include "search/front_sink.h"
#include "search/options.h"
#include "search/row_sweep.h"
#include "search/scratch.h"
#include "simd.h"
#ifdef KORDAVIN_X86
#include <x86intrin.h>
#endif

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

// The clock that the step choice measures with, in ticks: on x86-64 the
// processor's time-stamp counter (a tick is a cycle of its nominal clock,
// and reading it costs a few nanoseconds where the system clock costs 25
// in a virtual machine: 3% of the maze family's time, read twice a wave);
// elsewhere nanoseconds of the steady clock. Only differences of one
// search's readings are used.
inline std::int64_t Ticks() {
#ifdef KORDAVIN_X86
  return static_cast<std::int64_t>(__rdtsc());
#else
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
#endif
}

// The row the search starts from: every cell of the first row, or the
// stopping places (open, not '#') of the last row.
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

  // A slide that walks onto row `row` of the planes (gains a cell there or
  // walks on over a '#' cell) ends the wave unfinished, as a gain in the
  // goal row does; -1: none. The search from the last row sets its first
  // copied row, beyond which it cannot see (search/both_ends.cpp).
  void SetEdgeRow(std::int64_t row) { edge_row_ = row; }

  // Tells `sink` the start row (at Begin) and each wave's front once the
  // wave is whole, on the thread that runs the waves; null: no one.
  void SetFrontSink(FrontSink* sink) { sink_ = sink; }

  // After a wave of the first row's search that reached the last row: a
  // column of the last row where it did. O(W).
  std::int64_t GoalColumn() const;

  // No cell was gained by the last wave: no wave will gain one.
  bool Exhausted() const { return front_size_ == 0; }
  // The running wave's number (V): -1 before the first.
  std::int32_t V() const { return V_; }
  // The next wave's predicted time in Ticks, the better step's; kept for
  // the wave, which then need not predict it again.
  double NextWaveWork();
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
  // The group bits of front row i (group_words_ words): its summary, or
  // every group where the rows keep none.
  const std::uint64_t* FrontGroups(std::int64_t i) const {
    return summary_ ? &scratch_.groups_front[static_cast<std::size_t>(i * group_words_)] : &all_groups_;
  }
  void AddFrontFrom(std::int64_t from, std::uint64_t* visit) const;  // bit_step.cpp
  // What the next wave will cost: each step's predicted Ticks, and the
  // front's cells (-1 where the front cannot be listed, or a lower bound
  // where that already rules the per-cell step out).
  struct Prediction {
    double per_cell, bit_rows;
    std::int64_t cells;
    double bit_units;  // the front's rows and words, the bit rows' measure
  };
  Prediction Predict() const;
  bool ListFront();
  // Row `i` gained the cells `added`: true when it is the goal or edge row.
  bool Gained(std::int64_t i, std::uint64_t added) {
    if (added == 0) return false;
    next_lo_ = std::min(next_lo_, i);
    next_hi_ = std::max(next_hi_, i);
    return i == goal_row_ || i == edge_row_;
  }
  void Prefetch(const Position& p) const;
  // Runs until `deadline` (in Ticks) or `stop_after` front cells; taken_
  // tells how far it came.
  template <bool kHasHash>
  bool CellStep(std::int64_t deadline, std::int64_t stop_after);  // cell_step.cpp
  template <bool kHasHash>
  bool CellChunk(std::int32_t begin, std::int32_t end);
  bool BitStep();   // bit_step.cpp
  template <bool kHasHash, bool kDown>
  bool SweepRows();  // bit_step.cpp
  void Finish(bool front_merged);
  void TellFront() const;
  // VisitFront in the planes' rows; the one place that picks the front's
  // form. kWhole: every row, without the checks of [lo, hi].
  template <bool kWhole = false, class Visit>
  bool VisitLocalFront(std::int64_t lo, std::int64_t hi, Visit visit) const;

  static constexpr std::int64_t kNoNotes = -1;

  // A step's measured rate: `time` Ticks over `units`.
  struct Rate {
    double time, units;
    double Of(double u) const { return time / units * u; }
    void Add(double t, double u) {
      time = time / 2 + t;
      units = units / 2 + u;
    }
  };

  const std::int64_t m_, n_, W_;
  std::uint64_t* const cells_;
  std::uint64_t* const hashes_;  // null without '#'
  LeeScratch& scratch_;
  const double per_cell_bias_;
  const std::int64_t hand_over_after_;
  const std::int64_t list_capacity_;   // positions c1 and c2 may hold
  const std::int64_t notes_capacity_;  // notes that count
  const bool avx2_;                    // '#'-free rows with front words take SweepRowAvx2
  const bool verify_;
  const StartRow start_;
  const std::int64_t origin_;          // the instance's row of the planes' row 0
  const std::int64_t goal_row_;   // a gain here answers: the first row's search has the last row
  std::int64_t edge_row_ = -1;     // see SetEdgeRow
  const std::int64_t groups_;       // groups of kGroupWords words in a row
  const std::int64_t group_words_;  // words of a row's group bits
  const bool summary_;              // the rows keep group summaries
  const std::uint64_t all_groups_;  // a row's group bits without a summary

  int front_slot_ = kWaveA, next_slot_ = kWaveB;
  std::int32_t V_ = -1;
  std::int32_t K_ = 0, L_ = 0;  // entries of c1 (the front) and c2 (the next wave)
  // First guesses, replaced within a few waves: about 30 ns a front cell
  // (eight probes), 10 ns a row or word of the front, at about 3 ticks a
  // nanosecond (only their ratio matters until then).
  Rate cell_rate_{90, 1}, bit_rate_{30, 1};
  std::optional<Prediction> predicted_;  // NextWaveWork's, for the coming wave
  static constexpr double kExplore = 64;
  // Ticks the other step has run since this one last ran.
  double cell_idle_ = 0, bit_idle_ = 0;
  std::int32_t taken_ = 0;  // front cells the running per-cell wave took up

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
  FrontSink* sink_ = nullptr;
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
    const std::uint64_t* groups = FrontGroups(i);
    for (std::int64_t k = 0; k < group_words_; ++k) {
      for (std::uint64_t x = groups[k]; x != 0; x &= x - 1) {
        const std::int64_t first = kGroupWords * (64 * k + std::countr_zero(x));
        for (std::int64_t w = first; w < std::min(first + kGroupWords, W_); ++w) {
          if (visit(i, w, Front(i * W_ + w))) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace kordavin
