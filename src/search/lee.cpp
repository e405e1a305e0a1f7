// lee.cpp - Lee: which searches run, and the memory and thread of the
// second. See lee.h for the contract.
#include "search/lee.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <optional>
#include <system_error>

#include "search/both_ends.h"
#include "search/narrow.h"
#include "search/side_thread.h"
#include "search/waves.h"
#include "system.h"

namespace kordavin::internal {
namespace {

// Rows the search from the last row may cover within the memory budget:
// kLastRowsShare of the grid's rows (its copy then holds as much of the
// grid's planes, so that both searches' planes take 0.8 bytes a cell
// without '#'), and at most half the memory free. The two searches meet
// about halfway on the grids that need both, so a share above a half
// rarely keeps the second from its goal; a share below a half makes Lee
// run one search alone.
constexpr double kLastRowsShare = 0.6;
std::int64_t LastRowsBudget(const Grid& g) {
  const std::int64_t row_bytes = static_cast<std::int64_t>(g.stride * sizeof(std::uint64_t) * g.W);
  return std::min(static_cast<std::int64_t>(kLastRowsShare * static_cast<double>(g.m)), FreeBytes() / 2 / row_bytes);
}

}  // namespace

LeeResult Lee(Grid& grid, SearchMemory& memory, const LeeOptions& options, const FrontSinks& sinks) {
  assert(options.list_capacity >= 1 && options.copy_ahead >= 1 && options.last_rows >= 0);
  assert(memory.Fits(grid, options));
  if (memory.narrow()) return NarrowLee(grid, memory.narrow_rows(), sinks.first, options.verify_waves);
  Waves from_first(Planes::Of(grid), memory.scratch(), options, StartRow::kFirst);
  from_first.SetFrontSink(sinks.first);
  switch (from_first.Begin()) {
    case Waves::Opening::kSolved:
      return LeeResult::Found(from_first.V());
    case Waves::Opening::kNoSolution:
      return LeeResult::NoneAfter(from_first.V());
    case Waves::Opening::kWavesToRun:
      break;
  }
  // Every result from here on passes through `done`, which adds the first
  // row's waves to the counts and, where the first row's search reached the
  // last row, says where.
  auto done = [&](LeeResult result) {
    result.counts += from_first.counts();
    if (result.answer.found && !result.meeting) {
      result.goal = Position{grid.m - 1, static_cast<std::int32_t>(from_first.state().GoalColumn())};
    }
    return result;
  };
  auto alone = [&] {
    const bool found = from_first.RunToEnd();
    return done(found ? LeeResult::Found(from_first.V()) : LeeResult::NoneAfter(from_first.V()));
  };
  const double padded = static_cast<double>(grid.m) * static_cast<double>(grid.W) * 64;
  if (options.ends == Ends::kFirstRow || (options.ends == Ends::kAuto && padded < kBothEndsFrom)) {
    return alone();
  }
  const std::int64_t budget = LastRowsBudget(grid);
  const std::int64_t rows = std::clamp<std::int64_t>(options.last_rows > 0 ? options.last_rows : budget, 2, grid.m);
  Ends ends = options.ends;
  if (ends == Ends::kAuto)
    ends = 2 * budget >= grid.m && ProcessorsToUse() >= 2 ? Ends::kBothThreaded : Ends::kFirstRow;
  if (ends == Ends::kFirstRow) return alone();
  // A grid answered in the first wave (an open one) needs no second search.
  if (from_first.Wave()) return done(LeeResult::Found(from_first.V()));
  if (from_first.Exhausted()) return done(LeeResult::NoneAfter(from_first.V()));
  // Without memory or a thread for the search from the last row, the one
  // from the first row goes on alone.
  std::optional<LastRows> last;
  std::optional<SideThread> side;  // after `last`, so that it ends first
  FrontSink* last_sink = nullptr;
  try {
    last.emplace(grid, static_cast<std::int32_t>(rows));
    if (sinks.last) last_sink = sinks.last(grid.m - rows);
    if (ends == Ends::kBothThreaded) side.emplace();
  } catch (const std::bad_alloc&) {
    last.reset();
  } catch (const std::system_error&) {
    last.reset();
  }
  if (!last) return alone();
  const BothEndsResult both = SearchBothEnds(grid, from_first, *last, side ? &*side : nullptr, options, last_sink);
  return done({both.answer, both.last_counts, {}, both.meeting});
}

LeeResult LeeReadOnly(const Grid& grid, SearchMemory& memory, const LeeOptions& options, const FrontSinks& sinks) {
  assert(memory.Fits(grid, options));
  // The narrow engine reads only the instance's words.
  if (memory.narrow()) return NarrowLee(grid, memory.narrow_rows(), sinks.first, options.verify_waves);
  Grid copy = CopyOf(grid);
  return Lee(copy, memory, options, sinks);
}

}  // namespace kordavin::internal
