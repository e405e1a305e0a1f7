// check.h - the check of a route against a grid that trusts nothing of the
// search: the oracle that FindRoute is tested with.
//
// CheckRoute reads the route text (route/route_text.h) one line at a time
// and checks each cell as it comes, so that a route of any length is
// checked in O(1) memory beyond the grid (and the cells, when asked to keep
// them). Text that is not a route is a Failure "line L: reason" naming the
// input, wherever in it the fault lies: it is looked for to the end even
// after the route is found invalid, so a malformed file is always told
// apart from an invalid route.
// A route is valid when: every cell lies in the grid; the start is in the
// first row (whatever it holds); every slide goes one or more cells
// straight along a row, a column or a diagonal, over open cells, and stops
// on an open cell that is not '#'; there are at least two cells; the last
// is in the last row; and K is the number of slides. The first of these
// faults along the route is the one reported, cells and slides in their
// order, then the count of cells, the last row and K. Numbers are reported
// as written, however long.
// Cost: O(text + cells the slides cross). Tested by tests/route_test.cpp (a
// table of faulty routes and of malformed text, and every route FindRoute
// gives) and end to end (a route of a gigabyte within a memory limit).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "basics.h"
#include "grid.h"
#include "instance/input.h"
#include "route/route_text.h"

namespace kordavin::internal {

struct CheckedRoute {
  bool no_solution = false;     // the text says NO SOLUTION (and `fault` says so)
  std::int64_t slides = 0;      // the slides the route takes (its cells less one)
  std::string fault;            // "" for a valid route, else the first fault
  std::vector<Position> cells;  // a valid route's cells, when kept
};

CheckedRoute CheckRoute(const Grid& grid, Input& in, bool keep_cells = false);
// The same for text in memory, its messages naming `name`.
CheckedRoute CheckRoute(const Grid& grid, std::string_view text, const std::string& name, bool keep_cells = false);

}  // namespace kordavin::internal
