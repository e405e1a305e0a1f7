// slide_walk.h - one shortest route: the slides themselves, not only their
// number, walked back on the searches' slide counts.
//
// Contract: FindRoute(grid, memory, options, sink) answers as Lee does
// (search/lee.h), and when found also gives the route: V + 2 cells, a start
// in the first row, each stop, and a goal in the last row, each cell one
// slide from the one before (straight, over open cells, onto an open cell
// that is not '#'). The grid and memory are used up as by Lee. `sink`, if
// given, is told every front of the first row's search, which then runs
// alone (so that its fronts reach the answer's wave). options.between_waves
// is asked between the waves and every 4096 slides of the walk.
//
// How: Lee's searches, each telling its fronts to a SlideCounts, which keeps
// each cell's slide count from the search's start row modulo 3, in 2 bits.
// Lee says where it found the answer: the goal, or a cell where the search
// from the first row met the one from the last. From there the route is
// walked a slide at a time, back to the first row on the first search's
// counts and on to the last row on the last search's. A stopping place c
// whose count from a search's start row is k >= 1 has, on one of its eight
// rays over open cells, a cell p counted k - 1 one slide from it; and any
// cell p counted k - 1 modulo 3 on such a ray has exactly k - 1: either p
// is a start of the first row (count 0, and its slide reaches c, so k = 1),
// or p and c are stopping places, so that the slide between them goes
// either way over the same open cells, and their counts differ by at most
// one. Every cell of the first row counts 0 whatever it holds (every one
// is a start); from the last row, its stopping places do.
//
// Cost: Lee's (both searches where Lee runs both), plus O(cells of the
// fronts) for the counts and, for the walk, the cells on the rays looked
// at: the row's rays a word at a time, the others a cell at a time, at most
// 6 max(m, n) a slide. Memory: 2 bits per padded cell for each search's
// counts (the last row's only over the rows it may reach).
// Tested by tests/route_test.cpp: on random, exhaustive and family grids,
// in every engine form, the route has the plain waves' answer + 1 slides
// and passes CheckRoute, which shares no code with the search.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "basics.h"
#include "grid.h"
#include "search/engine.h"
#include "search/memory.h"

namespace kordavin::internal {

struct Route {
  Answer answer;
  std::vector<Position> cells;  // empty without a solution
};

// What the route needs beyond the search's memory and could not have: the
// first row's slide counts, or the route's cells. what() says which, and
// how much, for the user.
class RouteOutOfMemory : public std::bad_alloc {
 public:
  explicit RouteOutOfMemory(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// `watch` is told the fronts of the first row's search and of the last
// row's beside the counts, without changing which searches run (a progress
// display). Throws RouteOutOfMemory, and std::logic_error where the walk
// could not go on (a fault of the program, never of the grid: it would
// otherwise loop).
Route FindRoute(Grid& grid, SearchMemory& memory, const LeeOptions& options = {}, FrontSink* sink = nullptr,
                const FrontSinks& watch = {});

}  // namespace kordavin::internal
