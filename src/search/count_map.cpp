// count_map.cpp - every cell's slide count. See count_map.h.
#include "search/count_map.h"

#include <algorithm>
#include <cstddef>

#include "search/block_counts.h"
#include "search/engine.h"
#include "search/lee.h"
#include "search/memory.h"

namespace kordavin::internal {
void CountMap(const Grid& instance, std::int32_t* out, const LeeOptions& options) {
  const std::int64_t m = instance.m, n = instance.n;
  if (m == 0 || n == 0) return;
  // In pieces, with the hook asked between them: the first writes of fresh
  // memory take a while (0.1 s for 10^8 cells here). Not advised to huge
  // pages: their first faults in a process can stall for compaction (0.8 s
  // for 256 MB on the machine the figures come from).
  constexpr std::size_t kPiece = std::size_t{1} << 22;
  const std::size_t cells = static_cast<std::size_t>(m * n);
  for (std::size_t at = 0; at < cells; at += kPiece) {
    if (at > 0 && options.between_waves != nullptr) options.between_waves->Check();
    std::fill(out + at, out + std::min(cells, at + kPiece), -1);
  }
  std::fill(out, out + n, 0);
  if (m == 1) return;  // no slide leaves the start row for another
  // A blocked row below the last makes the last row one like any other: no
  // cell of the copy's last row can be reached, so the search runs to its
  // end, and what is blocked stops every slide as the grid's edge did.
  Grid grid = CopyOf(instance, 1);
  LeeOptions one_search = options;
  one_search.ends = Ends::kFirstRow;
  SearchMemory memory(grid.m, grid.n, one_search);
  BlockCounts counts(m, n, 1, out);
  Lee(grid, memory, one_search, {.first = &counts, .last = {}});
}

}  // namespace kordavin::internal
