// route_text.h - a route as text: its grammar, read a line at a time, and
// its writer.
//
// Route text: a first line with the number of slides K (or the words
// NO SOLUTION), then one line "i j" per cell where the piece stands: the
// start, each stop, the goal. Lines may carry blanks around the numbers;
// blank lines at the end are ignored. A line may be at most
// kMaxRouteLine bytes long. Numbers are an optional '-' and decimal
// digits, kept as written for messages, however long.
//
// Contract: RouteReader reads the text one line at a time, in O(1) memory
// beyond the line; text that is not a route is a Failure "line L: reason"
// naming the input. WriteRoute writes what RouteReader reads.
// Cost: O(text). Tested by tests/route_test.cpp (a table of malformed
// texts, and every route FindRoute gives written and read back) and end to
// end (a route of a gigabyte within a memory limit).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "basics.h"
#include "instance/input.h"

namespace kordavin::internal {

inline constexpr std::size_t kMaxRouteLine = 4096;

// A cell as read: its line, its coordinates (saturated far beyond any
// grid's, so a number of any length lies outside every grid), and the
// words they were written as.
struct RouteCell {
  std::int64_t line;
  std::int64_t i, j;
  std::string text;  // "(i, j)" as written
};

class RouteReader {
 public:
  // Reads the first line that is not blank: a Failure unless it states a
  // number of slides or NO SOLUTION (or when there is none).
  explicit RouteReader(Input& in);
  RouteReader(const RouteReader&) = delete;
  RouteReader& operator=(const RouteReader&) = delete;

  bool no_solution() const { return no_solution_; }
  // The number of slides the first line states (-1 with NO SOLUTION), and
  // as it was written.
  std::int64_t stated() const { return stated_; }
  const std::string& stated_text() const { return stated_text_; }

  // The next cell, or none at the end of the text; a Failure where a line
  // is not a cell, where a blank line comes before a cell, or where
  // anything follows NO SOLUTION.
  std::optional<RouteCell> Next();

 private:
  // The next line, without its '\n', into line_; false at the end.
  bool NextLine();

  Input& in_;
  std::string line_;
  std::int64_t number_ = 0;  // the line's number, from 1
  std::int64_t blank_ = 0;   // the first of the blank lines since the last cell
  bool no_solution_ = false;
  std::int64_t stated_ = -1;
  std::string stated_text_;
};

// Writes the route text for cells of a found route, or "NO SOLUTION\n", a
// line at a time (a route may be long); RouteTextOf returns the same text.
void WriteRoute(std::FILE* file, const std::vector<Position>& cells);
std::string RouteTextOf(const std::vector<Position>& cells);

}  // namespace kordavin::internal
