// options.h - what callers may set about the search (LeeOptions) and what
// it reports (WaveCounts). Every option changes only how the answer is
// found, never the answer: the tests run every form of them
// (tests/engine_forms.h) against the references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "search/scratch.h"

namespace kordavin::internal {

// Which searches run: the one from the first row and, on a grid of m >= 2,
// one from the stopping places of the last row beside it.
enum class Ends {
  kAuto,          // kBothThreaded for grids of kBothEndsFrom padded cells or more, where
                  // the process may use two processors and the budget of last_rows
                  // covers at least half the rows; else kFirstRow
  kFirstRow,      // the first row's alone
  kBoth,          // both, on the calling thread, the last row's waves after the first's
  kBothThreaded,  // both, the last row's waves on a side thread beside the first's
};
inline constexpr double kBothEndsFrom = 1 << 20;

// A caller's hook between two waves of the first row's search (LeeOptions::
// between_waves): Check may throw to end a long search.
class WaveCheck {
 public:
  virtual void Check() = 0;

 protected:
  ~WaveCheck() = default;
};

inline constexpr double kAlwaysPerCell = std::numeric_limits<double>::infinity();
inline constexpr double kAlwaysBitRows = 0.0;

struct LeeOptions {
  // Grids that NarrowFits (search/narrow.h) take the narrow engine, which
  // none of the options below changes; false: the wide engine on every
  // grid, as the forms that force its paths on small grids need.
  bool narrow = true;
  // A wave takes the per-cell step while its predicted time is at most
  // per_cell_bias times the bit rows' (search/step_choice.h), and hands the
  // rest of its front to the bit rows once it has run that long.
  // kAlwaysBitRows and kAlwaysPerCell force one step: the per-cell step
  // wherever the front can be listed, with no time budget (it still hands
  // over after hand_over_after cells).
  double per_cell_bias = 1.0;
  // A per-cell wave hands the rest of its front to the bit rows after this
  // many front cells whatever the time; 0: only by time. Tests set it, so
  // that the hand-over runs on every grid.
  std::int32_t hand_over_after = 0;
  // Positions the per-cell lists may hold (at most kListCapacity); a front
  // that does not fit takes the bit rows. Tests make it tiny.
  std::size_t list_capacity = kListCapacity;
  Ends ends = Ends::kAuto;
  // From both ends, the search from the last row takes a wave beside the
  // first row's only when that is predicted to take at least this many
  // units of the step choice's cost model (search/step_choice.h: about a
  // nanosecond each); 0: always.
  double parallel_work = 15000;
  // Rows the search from the last row covers: 0 for as many as keep both
  // searches within a byte per cell of the grid and within half the memory
  // that is free; else this many, at least 2, and every row for m or more.
  std::int32_t last_rows = 0;
  // Rows of the grid the search from the last row copies ahead of the rows
  // it has reached; at least 1. Tests make it tiny.
  std::int32_t copy_ahead = 128;
  // After every wave, check the whole state of the planes and lists (every
  // invariant that search/wave_state.h states) and throw std::logic_error naming
  // the first one broken. O(m W) a wave: for tests on small grids.
  bool verify_waves = false;
  // Asked between the waves of the first row's search, on the thread that
  // runs them, and never while a wave of the last row's search
  // is under way on the side thread; what it throws leaves Lee, the
  // search's memory given back. Not asked by the narrow engine, whose
  // grids take milliseconds; asked too every 4096 slides of a route's walk
  // (slide_walk.h) and while a count map is first written (count_map.h).
  // Null: no one. It ends a search, never changes its answer.
  WaveCheck* between_waves = nullptr;
};

// Waves that each step ran, both searches' together: for the benchmark. A
// per-cell wave that hands the rest of its front to the bit rows counts in
// both; the narrow engine's waves (search/narrow.h) count as bit-row waves.
struct WaveCounts {
  std::int64_t per_cell = 0;
  std::int64_t bit_rows = 0;
};

}  // namespace kordavin::internal
