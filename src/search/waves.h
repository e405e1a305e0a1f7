// waves.h - one breadth-first search in waves: its state
// (search/wave_state.h), the step each wave takes (search/step_choice.h),
// the steps themselves (search/cell_step.h, search/bit_step.h), and who is
// told the fronts. Internal to the search.
//
// A wave takes the step that the choice picks. A per-cell wave that runs
// past its budget hands the rest of its front to a bit-row pass; handing
// over is exact: the front cells not yet taken up are still the front's,
// those taken up are recorded, and the bit rows gain what the rest's slides
// reach, beside what the per-cell part gained.
//
// A per-cell wave on a front of a few cells runs on into the next ones
// while their fronts stay as small (WavesWhileTiny): a one-cell path costs
// its slides and the hand-over between waves, not the step choice's and
// the search from both ends' bookkeeping of every wave.
//
// Contract: Begin, then Wave (or WavesWhileTiny) until one returns true
// (the goal, or for the search from the last row its edge row) or
// Exhausted. A wave that returns
// true is left unfinished, the cells recorded before it still in kSeen or
// the front. The kernel table is the one active when the search is made.
// Cost: a wave's step as its header says, and between waves O(front).
// Tested through Lee in every form of tests/engine_forms.h.
#pragma once

#include <cstdint>

#include "kernels/table.h"
#include "search/engine.h"
#include "search/front_sink.h"
#include "search/scratch.h"
#include "search/step_choice.h"
#include "search/wave_state.h"

namespace kordavin::internal {

class Waves {
 public:
  // A search on `planes` whose row 0 is row `origin` of the instance (a
  // search from the last row may hold only the last rows).
  Waves(const Planes& planes, LeeScratch& scratch, const LeeOptions& options, StartRow start, std::int64_t origin = 0);

  using Opening = WaveState::Opening;
  // The start row as wave 0's front, unless that already answers (an empty
  // grid: no solution; one row: solved along the row, or not); the sink is
  // told the start row.
  Opening Begin();

  // The next wave's costs, for Wave and for a caller that weighs them.
  Prediction Predict() const { return choice_.Predict(state_); }
  // One wave, `predicted` being this state's Predict(): true when it reached
  // the goal row (or the edge row).
  bool Wave(const Prediction& predicted);
  bool Wave() { return Wave(Predict()); }

  // Wave(predicted), and where that took the per-cell step on a tiny front
  // (LeeOptions::tiny_front cells, listed), more waves of the per-cell step
  // at once while each new front is as tiny, its wave's slides walked at
  // most kTinyWalk cells, and its rows lie outside the instance's rows
  // [avoid_lo, avoid_hi]; `between_waves` (the first row's search's) is
  // asked before each wave after the first, the sink told each front.
  // Returns true when the last wave reached the goal row (or the edge
  // row); else the last wave is whole. Exact as Wave: the per-cell step on
  // a whole front, wave after wave, without the choice asked.
  bool WavesWhileTiny(const Prediction& predicted, std::int64_t avoid_lo, std::int64_t avoid_hi);

  // Waves until one reaches the goal row (true) or none gains a cell; for
  // the first row's search, LeeOptions::between_waves is asked before each.
  bool RunToEnd();

  // See WaveState::edge_row.
  void SetEdgeRow(std::int64_t row) { state_.edge_row = row; }

  // Tells `sink` the start row (at Begin) and each wave's front once the
  // wave is whole, on the thread that runs the waves; null: no one.
  void SetFrontSink(FrontSink* sink) { sink_ = sink; }

  const WaveState& state() const { return state_; }
  bool Exhausted() const { return state_.Exhausted(); }
  // The running (or last) wave's number: -1 before the first.
  std::int32_t V() const { return state_.V; }
  const WaveCounts& counts() const { return counts_; }

 private:
  // Tells the sink the front; only where there is one.
  void TellFront() const;
  // After a whole wave: the state checked (LeeOptions::verify_waves) and
  // the sink told the front.
  void Whole();

  // Cells a tiny wave's slides may walk over for the next wave to run on
  // without the step choice: a slide along a corridor's length is the bit
  // rows' work.
  static constexpr std::int64_t kTinyWalk = 64;

  WaveState state_;
  StepChoice choice_;
  const Kernels& kernels_;
  const std::int64_t hand_over_after_;
  const std::int32_t tiny_front_;  // LeeOptions::tiny_front, within hand_over_after
  const bool verify_;
  WaveCheck* const between_waves_;  // the first row's search's only
  WaveCounts counts_;
  FrontSink* sink_ = nullptr;
};

}  // namespace kordavin::internal
