// bit_step.h - the bit-row step: the whole front carried a word of cells at
// a time, one pass down the rows and one pass up, so each row's words are
// loaded twice per wave, not eight times. What one row of a pass does is in
// kernels/row.h; this step walks the rows, picks the words of each row that
// have anything to do, and takes each row's kernel from the kernel table.
//
// Contract: on a wave begun (WaveState::StartWave), runs it from the front
// (its slot, rows [front_lo, front_hi], its groups in the front summary);
// every cell gained joins the next wave's slot, its notes and its summary;
// found when the wave ended at a gain in the goal row (only the pass down
// reaches the last row) or at slides walking onto the edge row; and the
// rows and groups it visited, the step choice's measure of its work. The carry
// rows and the pass's group rows are zero before and after.
// Which words a row visits: the groups (kGroupWords words) that hold front
// words of this row, that hold or neighbour front words of the row before
// (a diagonal moves a slide one column, so one word at most), and that hold
// or neighbour words with carries in; and the groups a fill along the row
// runs into. Every other word has nothing coming in, so its carries stay
// zero (kernels/row.h): a tall, narrow front costs a few groups a row, not
// the row's W words.
// Time: per row of the pass, its visited groups plus one word of group bits
// per 256 words of the row.
// Tested through whole answers with this step forced, with each kernel set
// (tests/engine_forms.h), against the references, with the state and the
// summaries checked after every wave.
#pragma once

#include <cstdint>

#include "kernels/table.h"
#include "search/wave_state.h"

namespace kordavin::internal {

struct BitStepEnd {
  bool found = false;       // the wave ended at a gain in the goal or edge row
  std::int64_t rows = 0;    // rows visited, both passes
  std::int64_t groups = 0;  // groups of words visited, both passes
};

BitStepEnd BitStep(WaveState& state, const Kernels& kernels);

}  // namespace kordavin::internal
