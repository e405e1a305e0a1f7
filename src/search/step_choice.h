// step_choice.h - which step a wave takes: the per-cell step or the bit-row
// step, by their predicted times.
//
// Each step's time is predicted from the front and a rate measured on the
// waves that step ran (in Ticks): the per-cell step's per front cell, the
// bit rows' per row and word of the front. The rates are sums of time over
// sums of units, halved at each new measure, so that a wave whose slides
// ran far (a two-cell front walking a corridor) moves the rate without
// ruling it. A wave takes the per-cell step when its prediction is at most
// per_cell_bias times the bit rows' and the front can be listed; once it
// has run for that long, it hands the rest of its front to a bit-row pass
// (search/waves.h), so that a per-cell wave costs at most about twice the
// bit rows'. A step not taken is tried again once the other has spent
// kExplore times its predicted time since it last ran: a rate that has gone
// stale (the grid changed) is measured again, and no choice locks in. The
// trials come late (kExplore is large) because neither kind is cheap: the
// bit rows' cannot be cut short, and the per-cell step's rate comes from
// small fronts and so promises too much on wide ones (docs/design.md has
// the figures).
//
// Contract: Predict reads the state between waves and changes nothing; the
// caller hands the prediction to Choose for the same wave (search/waves.h
// and search/both_ends.cpp, which also asks it whether a wave is large),
// then tells the choice what the steps took (PerCellRan, BitRowsRan).
// kAlwaysPerCell and kAlwaysBitRows force a step and leave out the trials;
// a forced per-cell wave still hands over after hand_over_after cells
// (LeeOptions), and takes the bit rows where the front cannot be listed.
// Cost: O(1), but for counting the cells of noted fronts that may be small.
// Tested through the engine forms (tests/engine_forms.h): whatever it
// chooses, the answers are the references'.
#pragma once

#include <chrono>
#include <cstdint>

#include "kernels/simd.h"
#include "search/options.h"
#include "search/wave_state.h"
#ifdef KORDAVIN_X86
#include <x86intrin.h>
#endif

namespace kordavin {

// The clock that the step choice measures with, in ticks: on x86-64 the
// processor's time-stamp counter (a tick is a cycle of its nominal clock,
// and reading it costs a few nanoseconds where a virtual machine's system
// clock costs tens); elsewhere nanoseconds of the steady clock. Only
// differences of one search's readings are used.
inline std::int64_t Ticks() {
#ifdef KORDAVIN_X86
  return static_cast<std::int64_t>(__rdtsc());
#else
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
#endif
}

// What the next wave will cost: each step's predicted Ticks, and the
// measures behind them.
struct Prediction {
  double per_cell, bit_rows;
  // The front's cells, or -1 where the per-cell step cannot take the front
  // (not listed and not noted, or more than the lists hold); a lower bound
  // where that already rules the per-cell step out.
  std::int64_t cells;
  double bit_units;  // the front's rows and words, the bit rows' measure
  // The better step's prediction.
  double Work() const { return per_cell < bit_rows ? per_cell : bit_rows; }
};

class StepChoice {
 public:
  explicit StepChoice(const LeeOptions& options) : bias_(options.per_cell_bias) {}

  Prediction Predict(const WaveState& state) const;

  // What a wave with `predicted` does: the per-cell step with a budget of
  // Ticks before it hands over, or the bit rows.
  struct Plan {
    bool per_cell;
    std::int64_t budget;
  };
  Plan Choose(const Prediction& predicted) const;

  // A step ran for `ticks` on `units` (front cells taken up; the bit rows'
  // predicted units).
  void PerCellRan(std::int64_t ticks, std::int32_t cells);
  void BitRowsRan(std::int64_t ticks, double units);

 private:
  // A step's measured rate: `time` Ticks over `units`.
  struct Rate {
    double time, units;
    double Of(double u) const { return time / units * u; }
    void Add(double t, double u) {
      time = time / 2 + t;
      units = units / 2 + u;
    }
  };
  static constexpr double kExplore = 64;

  const double bias_;
  // First guesses, replaced within a few waves: about 30 ns a front cell
  // (eight probes), 10 ns a row or word of the front, at about 3 ticks a
  // nanosecond (only their ratio matters until then).
  Rate cell_rate_{90, 1}, bit_rate_{30, 1};
  // Ticks the other step has run since this one last ran.
  double cell_idle_ = 0, bit_idle_ = 0;
};

}  // namespace kordavin
