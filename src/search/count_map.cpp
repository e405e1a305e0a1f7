// count_map.cpp - every cell's slide count. See count_map.h.
#include "search/count_map.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "search/front_sink.h"
#include "search/lee.h"
#include "search/scratch.h"

namespace kordavin::internal {
namespace {

// Writes each front's count into the cells it holds that have none yet:
// fronts come in order of their counts, so the first is the least (a cell
// of the first row may be recorded again after serving as a start).
class CountWriter final : public FrontSink {
 public:
  CountWriter(std::int32_t* out, std::int64_t n) : out_(out), n_(n) {}
  void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) override {
    std::int32_t* row = out_ + i * n_ + 64 * w;
    for (std::uint64_t x = bits; x != 0; x &= x - 1) {
      std::int32_t& cell = row[std::countr_zero(x)];
      if (cell < 0) cell = count;
    }
  }
  void Prefetch(std::int64_t i, std::int64_t w) const override { __builtin_prefetch(out_ + i * n_ + 64 * w, 1); }

 private:
  std::int32_t* const out_;
  const std::int64_t n_;
};

}  // namespace

void CountMap(const Grid& instance, std::int32_t* out, const LeeOptions& options) {
  const std::int64_t m = instance.m, n = instance.n;
  if (m == 0 || n == 0) return;
  std::fill(out, out + static_cast<std::size_t>(m * n), -1);
  std::fill(out, out + n, 0);
  if (m == 1) return;  // no slide leaves the start row for another
  // A blocked row below the last makes the last row one like any other: no
  // cell of the copy's last row can be reached, so the search runs to its
  // end, and what is blocked stops every slide as the grid's edge did.
  Grid grid = CopyOf(instance, 1);
  LeeScratch scratch(grid.m, grid.n);
  LeeOptions one_search = options;
  one_search.ends = Ends::kFirstRow;
  CountWriter writer(out, n);
  Lee(grid, scratch, one_search, {.first = &writer, .last = {}});
}

}  // namespace kordavin::internal
