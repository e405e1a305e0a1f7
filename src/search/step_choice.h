// step_choice.h - which step a wave takes: the per-cell step or the bit-row
// step, by their predicted costs, learnt from the work the steps did, with
// no clock.
//
// Each step counts its work as it runs, and the work is priced by fixed
// costs (Costs, in units of about a nanosecond on the machine they were
// measured on; only their ratios matter): the per-cell step's front cells
// taken up and the cells its slides walk over; the bit rows' rows and
// groups of words visited, beside a wave's fixed cost. From those the
// choice learns each step's rate: the per-cell step's units per front
// cell, the bit rows' units (beyond the fixed cost) per row and word of
// the front. The rates are sums of units over sums of measures, halved at
// each new wave, so that a wave whose slides ran far (a two-cell front
// walking a corridor) moves the rate without ruling it; wave 0, whose
// front is the start row, is not learnt from (search/waves.cpp). A wave takes the
// per-cell step when its prediction is at most per_cell_bias times the bit
// rows' and the front can be listed; once its work passes that, it hands
// the rest of its front to a bit-row pass (search/waves.h), so that a
// per-cell wave costs at most about twice the bit rows'. A step not taken
// is tried again once the other has done kExplore times its predicted work
// since it last ran: a rate that has gone stale (the grid changed) is
// learnt again, and no choice locks in. The same grid takes the same steps
// on every run, whatever else the machine is doing. A run of per-cell waves
// on tiny fronts (search/waves.h, WavesWhileTiny) asks it only before its
// first wave and tells it the run as one wave. docs/design.md has the
// figures behind the constants.
//
// Contract: Predict reads the state between waves and changes nothing; the
// caller hands the prediction to Choose for the same wave (search/waves.h
// and search/both_ends.cpp, which also asks it whether a wave is large),
// then tells the choice what the steps did (PerCellRan, BitRowsRan).
// kAlwaysPerCell and kAlwaysBitRows force a step and leave out the trials;
// a forced per-cell wave has no budget, but still hands over after
// hand_over_after cells (LeeOptions), and takes the bit rows where the
// front cannot be listed.
// Cost: O(1), but for counting the cells of noted fronts that may be small.
// Tested through the engine forms (tests/engine_forms.h): whatever it
// chooses, the answers are the references'.
#pragma once

#include <cstdint>
#include <limits>

#include "search/engine.h"
#include "search/wave_state.h"

namespace kordavin::internal {

// The price of each kind of work, in units of about a nanosecond.
struct Costs {
  static constexpr double kCell = 20;      // a front cell taken up: its eight first probes
  static constexpr double kWalk = 3;       // a cell that a per-cell slide walks over
  static constexpr double kBitWave = 300;  // a bit-row wave whatever its front: two passes begun and ended
  static constexpr double kBitRow = 60;    // a row that a pass visits
  static constexpr double kBitGroup = 5;   // a group of words that a pass visits
  // The work of a per-cell wave that took up `taken` front cells and walked
  // over `walked` cells, and of a bit-row wave's passes over `rows` rows
  // and `groups` groups: the one formula of each, for the budgets and the
  // learnt rates alike.
  static constexpr double PerCell(double taken, double walked) { return kCell * taken + kWalk * walked; }
  static constexpr double BitRows(double rows, double groups) { return kBitRow * rows + kBitGroup * groups; }
};

// The per-cell step's prediction where it cannot take the front at all
// (not listed and not noted, or more cells than the lists hold): never the
// cheaper step.
inline constexpr double kPerCellCannotTake = std::numeric_limits<double>::infinity();

// What the next wave will cost: each step's predicted units, and the
// measures behind them.
struct Prediction {
  double per_cell, bit_rows;
  // The front's cells, or -1 where the per-cell step cannot take the front
  // (not listed and not noted, or more than the lists hold); a lower bound
  // where that already rules the per-cell step out.
  std::int64_t cells;
  double bit_units;  // the front's rows and word gains, the bit rows' measure
  // The better step's prediction.
  double Work() const { return per_cell < bit_rows ? per_cell : bit_rows; }
};

class StepChoice {
 public:
  explicit StepChoice(const LeeOptions& options) : bias_(options.per_cell_bias) {}

  Prediction Predict(const WaveState& state) const;

  // What a wave with `predicted` does: the per-cell step with a budget of
  // units before it hands over, or the bit rows.
  struct Plan {
    bool per_cell;
    double budget;
  };
  Plan Choose(const Prediction& predicted) const;

  // What a step did: the per-cell step's cells taken up and walked over;
  // the bit rows' rows and groups visited, on a front of `units`.
  void PerCellRan(std::int64_t taken, std::int64_t walked);
  void BitRowsRan(std::int64_t rows, std::int64_t groups, double units);

 private:
  // A step's learnt rate: `work` units over `units` of its measure, kept
  // as their ratio too, so that a prediction divides nothing.
  struct Rate {
    double work, units, ratio = work / units;
    double Of(double u) const { return ratio * u; }
    void Add(double w, double u) {
      work = work / 2 + w;
      units = units / 2 + u;
      ratio = work / units;
    }
  };
  static constexpr double kExplore = 64;

  const double bias_;
  // First guesses, replaced within a few waves.
  Rate cell_rate_{Costs::kCell + 8 * Costs::kWalk, 1}, bit_rate_{Costs::kBitRow, 1};
  // Units the other step has done since this one last ran.
  double cell_idle_ = 0, bit_idle_ = 0;
};

}  // namespace kordavin::internal
