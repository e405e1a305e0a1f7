// step_choice.cpp - see step_choice.h.
#include "search/step_choice.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace kordavin::internal {

Prediction StepChoice::Predict(const WaveState& s) const {
  const auto bit_units = static_cast<double>(s.front_hi - s.front_lo + 1 + s.front_size);
  const double bit_rows = Costs::kBitWave + bit_rate_.Of(bit_units);
  std::int64_t cells = -1;
  if (s.front_listed) {
    cells = s.K;
  } else if (s.front_notes != WaveState::kNoNotes) {
    // A note holds a cell at least; the cells are counted only where that
    // leaves the per-cell step a chance (a popcount is a library call on
    // baseline x86-64, and a wide front has many notes), and only up to
    // what the lists hold.
    cells = s.front_notes;
    if (cell_rate_.Of(static_cast<double>(cells)) <= bias_ * bit_rows) {
      cells = 0;
      for (std::int64_t k = 0; k < s.front_notes && cells <= s.list_capacity; ++k) {
        cells += std::popcount(s.scratch.notes_front[static_cast<std::size_t>(k)].bits);
      }
    }
  }
  if (cells > s.list_capacity) cells = -1;
  return {cells < 0 ? kPerCellCannotTake : cell_rate_.Of(static_cast<double>(cells)), bit_rows, cells, bit_units};
}

StepChoice::Plan StepChoice::Choose(const Prediction& p) const {
  const bool forced_cells = bias_ == kAlwaysPerCell;
  const bool forced_bits = bias_ == kAlwaysBitRows;
  const bool can_list = p.cells >= 0;
  bool per_cell = can_list && (forced_cells || p.per_cell <= bias_ * p.bit_rows);
  if (!forced_cells && !forced_bits) {  // the step not chosen, tried again when due
    if (!per_cell && can_list && kExplore * p.per_cell <= cell_idle_) {
      per_cell = true;
    } else if (per_cell && kExplore * p.bit_rows <= bit_idle_) {
      per_cell = false;
    }
  }
  return {per_cell, forced_cells ? std::numeric_limits<double>::infinity() : bias_ * p.bit_rows};
}

void StepChoice::PerCellRan(std::int64_t taken, std::int64_t walked) {
  const double work = Costs::PerCell(static_cast<double>(taken), static_cast<double>(walked));
  cell_rate_.Add(work, static_cast<double>(std::max<std::int64_t>(1, taken)));
  cell_idle_ = 0;
  bit_idle_ += work;
}

void StepChoice::BitRowsRan(std::int64_t rows, std::int64_t groups, double units) {
  const double work = Costs::BitRows(static_cast<double>(rows), static_cast<double>(groups));
  bit_rate_.Add(work, std::max(1.0, units));
  bit_idle_ = 0;
  cell_idle_ += Costs::kBitWave + work;
}

}  // namespace kordavin::internal
