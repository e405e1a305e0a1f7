// cell_step.h - the per-cell step: each slide of each front cell walked
// through the planes a cell at a time.
//
// Contract: on a wave begun (WaveState::StartWave) whose front c1 lists
// (K cells), takes up the front cells in list order until all are taken,
// `stop_after` are, or its work passes `budget` (in the units of
// search/step_choice.h: Costs::kCell a cell taken, Costs::kWalk a cell a
// slide walks over; checked every few cells, after the first): each cell
// taken moves into kSeen and sends
// its eight slides; every cell they gain joins the next wave's slot,
// summary and size, and c2 while it fits (next_listed false once it does
// not). The cells not taken stay in the front's slot, for the bit-row step
// to finish the wave. Returns at the first gain that ends the wave
// (WaveState::GainEndsWave) or a walk onto the edge row, found = true.
// Time: each (cell, direction) is walked at most once per wave from a cell
// recorded before it (a slide stops at recorded cells), '#' cells at most
// twice per axis in all. Tested through whole answers with this step forced
// and handing over after a few cells (tests/engine_forms.h), against the
// references, with the state checked after every wave.
#pragma once

#include <cstdint>

#include "search/wave_state.h"

namespace kordavin::internal {

struct CellStepEnd {
  bool found;           // the wave ended at a gain in the goal or edge row
  std::int32_t taken;   // front cells taken up, from the list's start
  std::int64_t walked;  // cells its slides walked over
};

CellStepEnd CellStep(WaveState& state, double budget, std::int64_t stop_after);

// Per-cell waves on a tiny front, one after another (search/waves.h runs
// them): each wave takes up every cell of its listed front, with no
// budget, nothing fetched ahead and no hand-over, and ends as
// FinishListed; the next runs while the new front is listed, holds 1 to
// `cells` cells and lies outside the rows [avoid_lo, avoid_hi], the wave's
// slides walked at most `walk` cells, and fewer than `waves` waves have
// run. Returns after a wave that found (left unfinished, as CellStep's) or
// one that is whole.
struct TinyBounds {
  std::int32_t cells;
  std::int64_t walk, avoid_lo, avoid_hi, waves;
};
struct TinyWavesEnd {
  bool found;          // the last wave ended at a gain in the goal or edge row
  bool tiny;           // the last wave's front may run on: only `waves` stopped the run
  std::int64_t waves;  // waves run, the last included
  std::int64_t taken, walked;
};
TinyWavesEnd TinyWaves(WaveState& state, const TinyBounds& bounds);

}  // namespace kordavin::internal
