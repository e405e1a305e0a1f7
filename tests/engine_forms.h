// engine_forms.h - every form of the program's engine that the tests and the
// fuzz targets hold to the references: the one table of LeeOptions.
//
// Each form forces a path that the shipped choice may take only on large
// grids or on some processors: each step alone, a lean to the per-cell step,
// per-cell waves that hand their front to the bit rows part-way, runs of
// tiny fronts up to several sizes or none, lists that overflow, the portable kernels (kernels/table.h), the bit rows'
// dense-group branch (which the shipped threshold takes only beyond 2048 columns), and the search from both ends in
// turn and on two threads, over every row, a few rows or the budgeted rows, copying its rows far ahead or one row ahead
// (so that slides outrun the copy and it starts again). Forms marked `large` also run on the benchmark families at 2000
// x 2000 (tests/families_test.cpp); the rest only on small grids, where they cost little.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "kernels/table.h"
#include "search/lee.h"

namespace kordavin::internal::testing {

struct EngineForm {
  const char* name;
  LeeOptions options;
  bool large;  // also on the benchmark families at 2000 x 2000
  // The kernels it runs with (a ScopedKernels around the run): the best
  // this processor has, unless the form says otherwise.
  KernelSet kernels = BestKernelSet();
};

inline constexpr std::int32_t kEveryRow = std::numeric_limits<std::int32_t>::max();  // last_rows

inline const std::vector<EngineForm>& EngineForms() {
  static const std::vector<EngineForm> forms = [] {
    constexpr Ends kBoth = Ends::kBoth, kThreads = Ends::kBothThreaded;
    constexpr double kPerCell = kAlwaysPerCell, kBits = kAlwaysBitRows;
    // Each form but the first forces a path of the wide engine, for which
    // the narrow engine would stand in on the narrow grids that most tests
    // use.
    constexpr auto Wide = [](LeeOptions options) {
      options.narrow = false;
      return options;
    };
    std::vector<EngineForm> all = {
        {"as shipped", {}, true},
        {"as shipped, the wide engine", Wide({}), false},
        {"per-cell step only", Wide({.per_cell_bias = kPerCell}), true},
        {"bit rows only", Wide({.per_cell_bias = kBits}), true},
        {"leaning to the per-cell step", Wide({.per_cell_bias = 8.0}), false},
        {"handing over after 1 cell", Wide({.per_cell_bias = kPerCell, .hand_over_after = 1}), true},
        {"handing over after 5 cells", Wide({.per_cell_bias = 8.0, .hand_over_after = 5}), false},
        {"lists of 3", Wide({.per_cell_bias = 8.0, .list_capacity = 3}), false},
        {"tiny fronts of up to 64 cells", Wide({.tiny_front = 64}), true},
        {"no run of tiny fronts", Wide({.tiny_front = 0}), false},
        {"tiny fronts of up to 3 cells, lists of 2", Wide({.per_cell_bias = 8.0, .tiny_front = 3, .list_capacity = 2}),
         false},
        {"as shipped, portable kernels", Wide({}), false, KernelSet::kPortable},
        {"bit rows only, portable kernels", Wide({.per_cell_bias = kBits}), true, KernelSet::kPortable},
        {"bit rows only, every front group dense", Wide({.per_cell_bias = kBits, .dense_groups = 0}), true},
        {"as shipped, every front group dense", Wide({.dense_groups = 0}), false},
        {"from the first row only", Wide({.ends = Ends::kFirstRow}), true},
        {"both ends", Wide({.ends = kBoth, .parallel_work = 0, .last_rows = kEveryRow}), false},
        {"both ends, per-cell step only",
         Wide({.per_cell_bias = kPerCell, .ends = kBoth, .parallel_work = 0, .last_rows = kEveryRow}), false},
        {"both ends, bit rows only",
         Wide({.per_cell_bias = kBits, .ends = kBoth, .parallel_work = 0, .last_rows = kEveryRow}), false},
        {"both ends, lists of 3",
         Wide({.per_cell_bias = 8.0, .list_capacity = 3, .ends = kBoth, .parallel_work = 0, .last_rows = kEveryRow}),
         false},
        {"both ends, handing over after 2 cells",
         Wide({.per_cell_bias = kPerCell,
               .hand_over_after = 2,
               .ends = kBoth,
               .parallel_work = 0,
               .last_rows = kEveryRow}),
         false},
        {"both ends, the last 3 rows", Wide({.ends = kBoth, .parallel_work = 0, .last_rows = 3}), false},
        {"both ends, bit rows only, the last 4 rows",
         Wide({.per_cell_bias = kBits, .ends = kBoth, .parallel_work = 0, .last_rows = 4}), false},
        {"both ends, copying 1 row ahead",
         Wide({.ends = kBoth, .parallel_work = 0, .last_rows = kEveryRow, .copy_ahead = 1}), false},
        {"both ends, per-cell step only, the last 5 rows, copying 2 ahead",
         Wide({.per_cell_bias = kPerCell, .ends = kBoth, .parallel_work = 0, .last_rows = 5, .copy_ahead = 2}), false},
        {"both ends, rows as budgeted, a wave of each every round", Wide({.ends = kBoth, .parallel_work = 0}), true},
        {"both ends, rows as budgeted", Wide({.ends = kBoth}), true},
        {"both ends, beside waves of 20 units", Wide({.ends = kBoth, .parallel_work = 20, .last_rows = kEveryRow}),
         false},
        {"both ends, beside waves of 50 units", Wide({.ends = kBoth, .parallel_work = 50}), true},
        {"both ends, beside waves of 500 units", Wide({.ends = kBoth, .parallel_work = 500}), true},
        {"both ends, beside waves of 500 units, tiny fronts of up to 64 cells",
         Wide({.tiny_front = 64, .ends = kBoth, .parallel_work = 500, .last_rows = kEveryRow}), false},
        {"both ends, the last 700 rows, copying 3 ahead",
         Wide({.ends = kBoth, .parallel_work = 0, .last_rows = 700, .copy_ahead = 3}), true},
        {"two threads, beside waves of 20 units",
         Wide({.ends = kThreads, .parallel_work = 20, .last_rows = kEveryRow, .copy_ahead = 2}), false},
        {"two threads", Wide({.ends = kThreads, .parallel_work = 0, .last_rows = kEveryRow, .copy_ahead = 2}), false},
        {"two threads, bit rows only",
         Wide({.per_cell_bias = kBits, .ends = kThreads, .parallel_work = 0, .last_rows = kEveryRow}), true},
    };
    // Every vector set this processor has, not only the best: bit rows
    // only, and as shipped (AVX-512 where the processor has it).
    for (const KernelSet set : RunnableKernelSets()) {
      if (set == KernelSet::kPortable || set == BestKernelSet()) continue;
      all.push_back({set == KernelSet::kAvx2 ? "bit rows only, AVX2 kernels" : "bit rows only, other kernels",
                     Wide({.per_cell_bias = kBits}), true, set});
      all.push_back(
          {set == KernelSet::kAvx2 ? "as shipped, AVX2 kernels" : "as shipped, other kernels", Wide({}), false, set});
    }
    return all;
  }();
  return forms;
}

// `options` with the whole-state check after every wave.
inline LeeOptions Verified(LeeOptions options) {
  options.verify_waves = true;
  return options;
}

}  // namespace kordavin::internal::testing
