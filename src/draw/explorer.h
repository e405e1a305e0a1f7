// explorer.h - the grid as one self-contained HTML page to explore in a
// browser: the heat of the slide counts, the route with its start and goal,
// zoom and pan, each cell's count on hover, the waves replayed one by one,
// and grids edited and solved (the page: draw/explorer.html).
//
// Contract: WriteExplorer writes the page to `file`, which stays open; a
// write that fails is a Failure naming `name`. The page loads nothing: its
// data sits inside it, and its content security policy forbids every
// request (it allows only the worker the page makes of its own script, and
// WebAssembly, not eval). Up to kExplorerCells cells it holds every cell (what it holds and
// its count, the goal's included); above, blocks of s x s cells
// (ExplorerGeometry) with their blocked share and their least count, which
// the page says. Where kordavin-route was built with the page's engine
// (draw/explorer_engine.h), a page of single cells also edits and solves
// grids with it; the engine adds about 116 KB to every page.
// Cost: O(m W + cells or blocks + route) time; the page takes at most 2
// bytes a cell on every grid family of bench/gen at 2000 x 2000 (a byte a
// cell of kinds, the reached cells' counts as differences to the one
// before, deflated, in base64), memory a few bytes a cell or block.
// Tested in headless Chromium by tests/browser/, and end to end by
// tests/route_e2e_test.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "basics.h"
#include "draw/picture.h"
#include "grid.h"

namespace kordavin::internal {

inline constexpr std::int64_t kExplorerCells = std::int64_t{1} << 22;

// Cells a block side: 1 up to kExplorerCells cells.
inline PictureGeometry ExplorerGeometry(std::int64_t m, std::int64_t n) {
  return PictureGeometry::Blocks(m, n, kExplorerCells);
}

struct ExplorerRoute {
  std::vector<Position> cells;  // the route drawn (none: none drawn)
  std::int64_t slides = -1;     // its slides; -1: NO SOLUTION
  std::int64_t shortest = -1;   // the shortest route's slides; -1: none
  bool checked = false;         // a route given to check, not the one found
};

void WriteExplorer(const Grid& grid, const PictureGeometry& g, const BlockCounts& heat, const ExplorerRoute& route,
                   const std::string& input_name, std::FILE* file, const std::string& name);

}  // namespace kordavin::internal
