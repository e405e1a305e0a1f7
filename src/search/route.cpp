// route.cpp - FindRoute: the first row's waves, counted, then the walk back
// from the goal. See route.h for the contract and why the walk is exact.
#include "search/route.h"

#include <algorithm>
#include <cassert>

#include "directions.h"
#include "search/waves.h"

namespace kordavin {
namespace {

// The counted cell one slide before `c`, which was reached with k >= 1
// slides: on one of its rays, over open cells, a cell whose count is
// k - 1 modulo 3. A blocked cell ends the ray, but a blocked first-row
// cell is still a start.
Position StepBack(const Grid& grid, const SlideCounts& counts, Position c, std::int64_t k) {
  const unsigned want = SlideCounts::Code(k - 1);
  for (std::size_t dir = 0; dir < 8; ++dir) {
    std::int64_t i = c.i + di[dir], j = c.j + dj[dir];
    for (; i >= 0 && i < grid.m && j >= 0 && j < grid.n; i += di[dir], j += dj[dir]) {
      const bool open = grid.Open(i, j);
      if ((open || i == 0) && counts.Get(i, j) == want) {
        return {static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)};
      }
      if (!open) break;
    }
  }
  assert(false && "a counted cell without a cell one slide before it");
  return c;
}

// One row: any open cell that is not '#' is reached from a neighbour, a start.
Route OneRow(const Grid& grid, Answer answer) {
  Route route{answer, {}};
  if (!answer.found) return route;
  for (std::int32_t j = 0; j < grid.n; ++j) {
    if (grid.Open(0, j) && !grid.Hash(0, j)) {
      route.cells = {{0, j > 0 ? j - 1 : 1}, {0, j}};
      break;
    }
  }
  return route;
}

}  // namespace

Route FindRoute(Grid& grid, LeeScratch& scratch, const LeeOptions& options, FrontSink* sink) {
  Waves waves(Planes::Of(grid), scratch, options, StartRow::kFirst);
  const Waves::Opening opening = waves.Begin();
  if (grid.m == 1 || opening == Waves::Opening::kNoSolution) {
    return OneRow(grid, {opening == Waves::Opening::kSolved, waves.V()});
  }
  SlideCounts counts(grid.m, static_cast<std::int64_t>(grid.W));
  // The front after wave V holds the cells first reached with V + 1 slides.
  auto count_front = [&] {
    const std::int32_t count = waves.V() + 1;
    waves.VisitFront(0, grid.m - 1, [&](std::int64_t i, std::int64_t w, std::uint64_t bits) {
      counts.Set(i, w, bits, count);
      if (sink != nullptr) sink->Front(count, i, w, bits);
      return false;
    });
  };
  count_front();
  bool found = false;
  while (!waves.Exhausted()) {
    if ((found = waves.Wave())) break;
    count_front();
  }
  Route route{{found, waves.V()}, {}};
  if (!found) return route;
  const std::int64_t goal = waves.GoalColumn();
  assert(goal >= 0);
  Position c{grid.m - 1, static_cast<std::int32_t>(goal)};
  route.cells.push_back(c);
  for (std::int64_t k = waves.V() + 1; k > 0; --k) {
    c = StepBack(grid, counts, c, k);
    route.cells.push_back(c);
  }
  std::reverse(route.cells.begin(), route.cells.end());
  return route;
}

}  // namespace kordavin
