// check.h - a route as text, and the check of a route against a grid that
// trusts nothing of the search: the oracle that FindRoute is tested with.
//
// Route text: a first line with the number of slides K (or the words
// NO SOLUTION), then one line "i j" per cell where the piece stands: the
// start, each stop, the goal. Lines may carry blanks around the numbers;
// blank lines at the end are ignored.
//
// CheckRoute accepts a route when, in this order (the first fault found is
// the one reported): it has a start and at least one slide; every cell
// lies in the grid; the start is in the first row (whatever it holds);
// every slide goes one or more cells straight along a row, a column or a
// diagonal, over open cells, and stops on an open cell that is not '#'; the
// last cell is in the last row; and K is the number of slides.
// Cost: O(cells the slides cross). Tested by tests/route_test.cpp (a table
// of faulty routes, and every route FindRoute gives).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basics.h"
#include "grid.h"

namespace kordavin {

struct RouteText {
  bool no_solution = false;
  std::int64_t slides = 0;  // the first line's count
  std::vector<Position> cells;
  std::vector<std::int64_t> lines;  // the line of each cell, for messages
};

// Throws Failure(name, "line L: reason") for text that is not a route.
RouteText ParseRoute(std::string_view text, const std::string& name);

// "" for a valid route, else why not.
std::string CheckRoute(const Grid& grid, const RouteText& route);

// The route text for cells of a found route, or "NO SOLUTION\n".
std::string RouteTextOf(const std::vector<Position>& cells);

}  // namespace kordavin
