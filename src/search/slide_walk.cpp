// slide_walk.cpp - FindRoute: Lee's searches, their fronts counted, then
// the walk from the goal or the meeting cell. See slide_walk.h for the
// contract and why the walk is exact.
#include "search/slide_walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <optional>
#include <stdexcept>
#include <string>

#include "directions.h"
#include "search/lee.h"
#include "search/slide_counts.h"

namespace kordavin::internal {
namespace {

// The column of the first cell along row i from column j, towards higher
// columns (kRight) or lower, that has entry `want`, as Neighbour asks; -1
// where the ray ends first. A word of cells at a time: a row is walked at
// the cost of its words.
template <bool kRight>
std::int64_t AlongRow(const Grid& grid, const SlideCounts& counts, std::int64_t i, std::int64_t j, unsigned want) {
  const auto W = static_cast<std::int64_t>(grid.W), stride = static_cast<std::int64_t>(grid.stride);
  const std::uint64_t* row = grid.cells.data() + stride * W * i;
  const std::int64_t from = kRight ? j + 1 : j - 1;
  if (from < 0 || from >= grid.n) return -1;
  // Bits at or past `from` in the ray's sense, in its first word.
  std::uint64_t ray = kRight ? ~std::uint64_t{0} << (from & 63) : ~std::uint64_t{0} >> (63 - (from & 63));
  for (std::int64_t w = from >> 6; w >= 0 && w < W; w += kRight ? 1 : -1, ray = ~std::uint64_t{0}) {
    const std::uint64_t open = row[stride * w + kOpen];  // zero past column n - 1
    const std::uint64_t match = counts.Match(i, w, want) & (i == 0 ? ~std::uint64_t{0} : open);
    const std::uint64_t ends = (match | ~open) & ray;
    if (ends == 0) continue;
    const int bit = kRight ? std::countr_zero(ends) : 63 - std::countl_zero(ends);
    const std::int64_t column = 64 * w + bit;
    if (column >= grid.n) return -1;
    return (match >> bit & 1) ? column : -1;
  }
  return -1;
}

// A cell on one of c's rays, over open cells, whose entry is `want`: the
// cell one slide from c that the walk goes to (see slide_walk.h). A blocked cell
// ends a ray, but a blocked first-row cell counted by the first row's
// search is still a start. The row's two rays go a word at a time; the
// other six a cell at a time in turn, so that the nearest such cell is
// found at six times its distance (a corridor's other rays end at once),
// each ray's counts fetched kAhead cells early: a ray down a column meets a
// new cache line every cell.
std::optional<Position> Neighbour(const Grid& grid, const SlideCounts& counts, Position c, unsigned want) {
  constexpr std::int64_t kAhead = 16;
  for (const std::int64_t j :
       {AlongRow<true>(grid, counts, c.i, c.j, want), AlongRow<false>(grid, counts, c.i, c.j, want)}) {
    if (j >= 0) return Position{c.i, static_cast<std::int32_t>(j)};
  }
  std::array<std::int64_t, 8> ri{}, rj{};
  unsigned live = kEveryDirection & ~kAlongTheRow;  // the row's rays are walked above
  for (std::size_t dir = 0; dir < 8; ++dir) {
    ri[dir] = c.i;
    rj[dir] = c.j;
  }
  while (live != 0) {
    for (unsigned rays = live; rays != 0; rays &= rays - 1) {
      const auto dir = static_cast<std::size_t>(std::countr_zero(rays));
      const std::int64_t i = ri[dir] += di[dir], j = rj[dir] += dj[dir];
      if (!grid.Inside(i, j)) {
        live &= ~(1u << dir);
        continue;
      }
      const std::int64_t ahead_i = i + kAhead * di[dir], ahead_j = j + kAhead * dj[dir];
      if (grid.Inside(ahead_i, ahead_j) && counts.Holds(ahead_i)) counts.Prefetch(ahead_i, ahead_j >> 6);
      // A counted cell is open, but for the first row's starts: the grid
      // is read only for the others, mostly where the ray ends.
      const unsigned code = counts.Get(i, j);
      if (code == want) return Position{static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)};
      if ((code == 0 || i == 0) && !grid.Open(i, j)) live &= ~(1u << dir);
    }
  }
  return std::nullopt;
}

// From c, whose entry in `counts` is `code` (or would be), cell by cell to
// one counted 0, where `at_start` holds, in at most `slides` slides: each
// cell after c appended. A walk that cannot go on is a fault of the search
// or the counts (slide_walk.h says why it always can), and throws rather than
// loop. `check` (may be null) is asked every 4096 slides: a route of many
// millions takes a second to walk.
template <class AtStart>
void Walk(const Grid& grid, const SlideCounts& counts, Position c, unsigned code, AtStart at_start, std::int64_t slides,
          std::vector<Position>& cells, WaveCheck* check) {
  for (; !at_start(c); --slides) {
    if (check != nullptr && (slides & 4095) == 0) check->Check();
    code = SlideCounts::Before(code);
    const std::optional<Position> next = Neighbour(grid, counts, c, code);
    if (!next || slides == 0) throw std::logic_error("the route's walk is lost at a counted cell");
    c = *next;
    cells.push_back(c);
  }
}

// Each search's slide counts, with the other sinks that listen beside them;
// the last row's made when Lee asks for them.
class RouteCounts {
 public:
  RouteCounts(const Grid& grid, FrontSink* sink, const FrontSinks& watch)
      : grid_(grid),
        first_(grid.m, static_cast<std::int64_t>(grid.W)),
        watch_(watch),
        first_fan_{&first_, sink, watch.first} {}
  RouteCounts(const RouteCounts&) = delete;
  RouteCounts& operator=(const RouteCounts&) = delete;

  FrontSinks Sinks() {
    return {
        first_fan_.sink(), [this](std::int64_t origin) {
          last_.emplace(grid_.m, static_cast<std::int64_t>(grid_.W), origin);
          last_fan_.emplace(std::initializer_list<FrontSink*>{&*last_, watch_.last ? watch_.last(origin) : nullptr});
          return last_fan_->sink();
        }};
  }
  const SlideCounts& first() const { return first_; }
  const SlideCounts& last() const { return *last_; }

 private:
  const Grid& grid_;
  SlideCounts first_;
  const FrontSinks& watch_;
  FrontFan first_fan_;  // the counts first: they take the hint
  std::optional<SlideCounts> last_;
  std::optional<FrontFan> last_fan_;
};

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

Route FindRoute(Grid& grid, SearchMemory& memory, const LeeOptions& options, FrontSink* sink, const FrontSinks& watch) {
  // Lee answers an empty grid or one row without a wave, and so without
  // fronts: a single row's starts are its front of count 0, told here.
  if (grid.m <= 1 || grid.n == 0) {
    const Answer answer = Lee(grid, memory, options).answer;
    for (FrontSink* const listener : {sink, watch.first}) {
      if (listener == nullptr || grid.m == 0) continue;  // an empty grid has no start to tell
      for (std::int64_t w = 0; w < static_cast<std::int64_t>(grid.W); ++w) {
        listener->Front(0, 0, w, LowBits(std::min<std::int64_t>(64, grid.n - 64 * w)));
      }
    }
    return OneRow(grid, answer);
  }
  std::optional<RouteCounts> counts;
  try {
    counts.emplace(grid, sink, watch);
  } catch (const std::bad_alloc&) {
    const double mb = static_cast<double>(grid.m) * static_cast<double>(grid.W) * 16 / 1e6;
    throw RouteOutOfMemory("no memory for the route's slide counts (2 bits a cell: " +
                           std::to_string(static_cast<std::int64_t>(mb + 1)) + " MB)");
  }
  LeeOptions lee_options = options;
  if (sink != nullptr) lee_options.ends = Ends::kFirstRow;
  const LeeResult found = Lee(grid, memory, lee_options, counts->Sinks());
  Route route{found.answer, {}};
  if (!route.answer.found) return route;
  const std::int64_t last_row = grid.m - 1;
  auto in_first_row = [](Position p) { return p.i == 0; };
  const std::int64_t slides = route.answer.V + 1;
  try {
    route.cells.reserve(static_cast<std::size_t>(slides) + 1);
  } catch (const std::bad_alloc&) {
    throw RouteOutOfMemory("no memory for the route's " + std::to_string(slides + 1) + " cells");
  }
  if (found.goal) {
    route.cells.push_back(*found.goal);
    Walk(grid, counts->first(), *found.goal, SlideCounts::Code(slides), in_first_row, slides, route.cells,
         options.between_waves);
    std::reverse(route.cells.begin(), route.cells.end());
  } else {
    assert(found.meeting);
    const Position met = *found.meeting;
    route.cells.push_back(met);
    Walk(grid, counts->first(), met, counts->first().Get(met.i, met.j), in_first_row, slides, route.cells,
         options.between_waves);
    std::reverse(route.cells.begin(), route.cells.end());
    Walk(
        grid, counts->last(), met, counts->last().Get(met.i, met.j), [last_row](Position p) { return p.i == last_row; },
        slides, route.cells, options.between_waves);
  }
  if (route.cells.size() != static_cast<std::size_t>(slides) + 1) {
    throw std::logic_error("the route's walk took " + std::to_string(route.cells.size() - 1) + " slides for " +
                           std::to_string(slides));
  }
  return route;
}

}  // namespace kordavin::internal
