// engine.cpp - the explorer page's engine: the program's own reader and
// search behind a few C functions, compiled to WebAssembly with emscripten
// and run in the page's Web Worker (draw/explorer.html).
//
// Contract: kd_read reads an instance text as the program does (its rules
// and its one-line messages), and refuses a grid of more than max_cells
// cells, which the page does not edit; kd_solve searches a grid given a byte a cell
// (0 open, 1 blocked, 2 '#'), m x n in row order, and keeps its answer
// (the answer file's number, -1 for NO SOLUTION), every cell's slide count
// (as the library's SlideCounts gives them), one shortest route and its
// text as kordavin-route writes it. Each returns 0, or 1 with the failure
// in kd_message; the results stay until the next call. One caller at a
// time (the worker), one search on its thread (the page has no threads).
// Cost: one search of the library (the counts; a grid of one row, whose
// counts say nothing of its route, takes two more), then the route walked
// back from the counts; O(m n) memory beyond it for the bytes and counts
// handed to the page.
// Tested natively (tests/page_engine_test.cpp: against the plain waves, the
// library and the reader's messages) and in headless Chromium through the
// page (tests/browser/test_editor.py: against the kordavin program and a
// plain wave search).
#include <cassert>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "directions.h"
#include "kordavin/kordavin.h"
#include "route/route_text.h"

namespace {

// What the last call left for the page to read.
struct Results {
  std::string message;
  std::int32_t m = 0, n = 0;
  std::vector<unsigned char> kinds;  // kd_read's grid, a byte a cell
  std::int32_t answer = -1;
  std::vector<std::int32_t> counts;  // m x n
  std::vector<std::int32_t> route;   // row, column of each cell
  std::string route_text;
};
Results results;

template <class Job>
int Run(Job job) {
  results.message.clear();
  try {
    job();
    return 0;
  } catch (const std::bad_alloc&) {
    results.message = "the grid does not fit in the page's memory";
  } catch (const std::exception& e) {
    results.message = e.what();
  }
  return 1;
}

// The last row's first column of least count on a grid of two rows or
// more, whose last row counts -1 or at least 1; -1 where it counts none.
// From two rows on the counts hold the answer (that count less one) and
// the route's goal: no search beyond theirs.
std::int32_t GoalColumn(const std::vector<std::int32_t>& counts, std::int32_t m, std::int32_t n) {
  const std::int32_t* const last = counts.data() + static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(n);
  std::int32_t goal = -1;
  for (std::int32_t j = 0; j < n; ++j) {
    if (last[j] > 0 && (goal < 0 || last[j] < last[goal])) goal = j;
  }
  return goal;
}

// One shortest route, walked back from the counts of a grid of two rows or
// more: from the goal (GoalColumn, at least 0), a cell of least count c in
// the last row, each slide back to a cell counted one less,
// down to a start (count 0, first row). A slide between two stopping
// places can be taken back, so a cell counted k >= 1 has a cell counted
// k - 1 one slide away along one of its eight rays: the walk looks along
// each ray, over open and '#' cells, until a blocked cell or the edge (a
// start may be blocked: its count is looked at first). Cost: the rays of
// c + 1 cells, which the search's own route walk costs too.
std::vector<kordavin::Cell> RouteFromCounts(const unsigned char* kinds, std::int32_t m, std::int32_t n,
                                            const std::vector<std::int32_t>& counts, std::int32_t goal) {
  using kordavin::internal::di, kordavin::internal::dj;
  const auto at = [n](std::int32_t i, std::int32_t j) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j);
  };
  const std::int32_t slides = counts[at(m - 1, goal)];
  std::vector<kordavin::Cell> route(static_cast<std::size_t>(slides) + 1);
  kordavin::Cell x{m - 1, goal};
  route.back() = x;
  for (std::int32_t k = slides; k > 0; --k) {
    bool back = false;
    for (std::size_t d = 0; d < di.size() && !back; ++d) {
      for (std::int32_t i = x.row + di[d], j = x.column + dj[d]; i >= 0 && i < m && j >= 0 && j < n;
           i += di[d], j += dj[d]) {
        if (counts[at(i, j)] == k - 1) {
          x = {i, j};
          back = true;
          break;
        }
        if (kinds[at(i, j)] == 1) break;
      }
    }
    assert(back && "a cell counted k has a cell counted k - 1 one slide away");
    route[static_cast<std::size_t>(k - 1)] = x;
  }
  return route;
}

// The route text that kordavin-route writes, by its own writer.
std::string RouteText(const std::vector<kordavin::Cell>& route) {
  std::vector<kordavin::internal::Position> cells;
  cells.reserve(route.size());
  for (const kordavin::Cell& c : route) cells.push_back({c.row, c.column});
  return kordavin::internal::RouteTextOf(cells);
}

}  // namespace

extern "C" {

int kd_read(const char* text, int length, const char* name, double max_cells) {
  return Run([&] {
    const kordavin::Grid grid =
        kordavin::Grid::FromText(std::string_view(text, static_cast<std::size_t>(length)), name);
    if (static_cast<double>(grid.rows()) * grid.columns() > max_cells) {
      throw std::runtime_error(std::string(name) + ": a grid of " + std::to_string(grid.rows()) + " x " +
                               std::to_string(grid.columns()) + " cells, more than the " +
                               std::to_string(static_cast<std::int64_t>(max_cells)) + " cells the page edits");
    }
    results.m = grid.rows();
    results.n = grid.columns();
    results.kinds.assign(static_cast<std::size_t>(results.m) * static_cast<std::size_t>(results.n), 0);
    std::size_t k = 0;
    for (std::int32_t i = 0; i < results.m; ++i) {
      for (const char c : grid.Row(i)) results.kinds[k++] = c == '1' ? 1 : c == '#' ? 2 : 0;
    }
  });
}

int kd_solve(const unsigned char* kinds, int m, int n) {
  return Run([&] {
    kordavin::Grid grid(m, n);
    std::string row(static_cast<std::size_t>(n), '0');
    for (std::int32_t i = 0; i < m; ++i) {
      for (std::int32_t j = 0; j < n; ++j) {
        const unsigned char kind =
            kinds[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)];
        row[static_cast<std::size_t>(j)] = kind == 1 ? '1' : kind == 2 ? '#' : '0';
      }
      grid.SetRow(i, row);
    }
    kordavin::Options options;
    options.one_thread = true;
    results.counts.resize(static_cast<std::size_t>(m) * static_cast<std::size_t>(n));
    kordavin::SlideCounts(grid, results.counts, options);
    std::vector<kordavin::Cell> route;
    if (m >= 2) {
      const std::int32_t goal = GoalColumn(results.counts, m, n);
      const std::size_t last = static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(n);
      results.answer = goal < 0 ? -1 : results.counts[last + static_cast<std::size_t>(goal)] - 1;
      if (goal >= 0) route = RouteFromCounts(kinds, m, n, results.counts, goal);
    } else {  // one row's counts are all 0: its own searches
      const std::optional<std::int64_t> answer = kordavin::Solve(grid, options);
      results.answer = answer ? static_cast<std::int32_t>(*answer) : -1;
      route = kordavin::FindRoute(grid, options);
    }
    results.route.clear();
    for (const kordavin::Cell& c : route) {
      results.route.push_back(c.row);
      results.route.push_back(c.column);
    }
    results.route_text = RouteText(route);
  });
}

const char* kd_message() { return results.message.c_str(); }
int kd_rows() { return results.m; }
int kd_columns() { return results.n; }
const unsigned char* kd_kinds() { return results.kinds.data(); }
int kd_answer() { return results.answer; }
const std::int32_t* kd_counts() { return results.counts.data(); }
const std::int32_t* kd_route() { return results.route.data(); }
int kd_route_cells() { return static_cast<int>(results.route.size() / 2); }
const char* kd_route_text() { return results.route_text.c_str(); }

}  // extern "C"
