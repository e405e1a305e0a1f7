// engine.h - the floor under both engines (the narrow one, search/narrow.h,
// and the wide one, search/waves.h): what a search is asked (LeeOptions,
// the ends it starts from, who hears its fronts) and what it reports
// (LeeResult: the answer, where it was found, the waves each step ran).
// It includes nothing of either engine.
//
// Every option changes only how the answer is found, never the answer: the
// tests run every form of them (tests/engine_forms.h) against the
// references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "basics.h"
#include "search/front_sink.h"

namespace kordavin::internal {

// Which searches run: the one from the first row and, on a grid of m >= 2,
// one from the stopping places of the last row beside it.
enum class Ends {
  kAuto,          // kBothThreaded for grids of kBothEndsFrom padded cells or more, where
                  // the process can keep two processors busy (ProcessorsToUse: its
                  // affinity and its CPU quota) and the budget of last_rows covers at
                  // least half the rows; else kFirstRow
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

// Positions the per-cell step's lists hold at most (search/scratch.h).
inline constexpr std::size_t kListCapacity = std::size_t{1} << 18;

inline constexpr int kDenseGroups = 8;         // LeeOptions::dense_groups as shipped
inline constexpr std::int32_t kTinyFront = 8;  // LeeOptions::tiny_front as shipped
inline constexpr double kAlwaysPerCell = std::numeric_limits<double>::infinity();
inline constexpr double kAlwaysBitRows = 0.0;

struct LeeOptions {
  // Grids that NarrowFits (search/narrow.h) take the narrow engine, which
  // none of the options below changes but verify_waves; false: the wide
  // engine on every grid, as the forms that force its paths on small grids
  // need. Read where the search's memory is made (search/memory.h).
  bool narrow = true;
  // A wave takes the per-cell step while its predicted cost is at most
  // per_cell_bias times the bit rows' (in the fixed units of the step
  // choice's cost model, search/step_choice.h), and hands the rest of its
  // front to the bit rows once its work has passed that budget.
  // kAlwaysBitRows and kAlwaysPerCell force one step: the per-cell step
  // wherever the front can be listed, with no budget (it still hands over
  // after hand_over_after cells).
  double per_cell_bias = 1.0;
  // A per-cell wave hands the rest of its front to the bit rows after this
  // many front cells whatever its budget; 0: only by the budget. Tests set
  // it, so that the hand-over runs on every grid.
  std::int32_t hand_over_after = 0;
  // A per-cell wave on a front of at most this many cells runs on at once
  // into the next while the fronts stay that small and their slides short,
  // with none of the step choice's or the search from both ends' work
  // between the waves (search/waves.h); at most hand_over_after cells where
  // that is set. 0: every wave on its own.
  std::int32_t tiny_front = kTinyFront;
  // Positions the per-cell lists may hold (at most kListCapacity); a front
  // that does not fit takes the bit rows. Tests make it tiny.
  std::size_t list_capacity = kListCapacity;
  // A bit-row pass takes both neighbours of every front group in a word of
  // group bits that holds more than this many (a superset, without reading
  // the groups' edge words); else each group's edge words say whether a
  // neighbour is needed (search/bit_step.cpp). At 8, only rows of more
  // than 2048 columns take the dense branch; tests make it 0, so that
  // every front does.
  int dense_groups = kDenseGroups;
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
  // After every wave, check the whole state of the search (the wide
  // engine: every invariant that search/wave_state.h states; the narrow
  // engine: its rows against the plain waves' counts, search/narrow.h)
  // and throw std::logic_error naming the first one broken. O(m W) a wave,
  // and for the narrow engine a plain search first: for tests on small
  // grids.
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
// both; the narrow engine's waves count as bit-row waves.
struct WaveCounts {
  std::int64_t per_cell = 0;
  std::int64_t bit_rows = 0;

  WaveCounts& operator+=(const WaveCounts& other) {
    per_cell += other.per_cell;
    bit_rows += other.bit_rows;
    return *this;
  }
};

// Who is told the fronts of the searches (search/front_sink.h), on the
// thread that runs each search's waves.
struct FrontSinks {
  FrontSink* first = nullptr;  // the first row's search's; null: no one
  // Asked once, when the search from the last row is about to run over the
  // instance's rows [origin, m), for its sink (null: no one); may throw
  // std::bad_alloc, which only means that the first row's search runs alone.
  // Empty: no one.
  std::function<FrontSink*(std::int64_t origin)> last;
};

// What a search reports.
struct LeeResult {
  Answer answer;
  WaveCounts counts;  // the waves each step ran, both searches' together
  // When found: the goal, a cell of the last row that the first row's
  // search reached; or else `meeting`, a stopping place that both searches
  // recorded (its counts from the two ends add up to the answer's slides).
  // Neither where the answer came before any wave ran (one row, no cell).
  std::optional<Position> goal, meeting;

  // Found in wave V (the fewest slides minus one), where is said apart.
  static LeeResult Found(std::int32_t V) { return {{true, V}, {}, {}, {}}; }
  // No slide sequence reaches the last row; V is the last wave run (-1:
  // none).
  static LeeResult NoneAfter(std::int32_t V) { return {{false, V}, {}, {}, {}}; }
};

}  // namespace kordavin::internal
