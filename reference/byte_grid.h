// byte_grid.h - the instance as one byte per cell, with the state of the
// per-cell searches that work on it: the plain waves (plain_waves.h), kept
// as the reference, and the swept-bit search (swept_lee.h). The program
// itself searches bit rows (src/grid.h); these serve the tests and the
// benchmark, and are not linked into the program.
//
// Contract: after ReadBytes (byte_read.h) `m`, `n` and the grid `a` hold the
// instance, and `c1`, `c2` have the capacity that every wave needs, so the
// searches never allocate. Cell (i, j) is a[i * n + j]: '1' is a blocked
// cell, '#' an open cell that is never a stopping place, and every other
// byte an open cell. The searches overwrite the cells they record with '#'.
//
// Memory: m * n bytes of grid, m * n bytes of swept bits, and two position
// lists of 8 bytes an entry, sized to the cells that can ever be recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "basics.h"

namespace kordavin::internal {

struct ByteGrid {
  std::int32_t m = 0;   // rows
  std::int32_t n = 0;   // columns
  std::vector<char> a;  // m * n cells, row-major

  // One bit per direction `dir`: a slide in that direction has walked onto
  // the cell. Written by SweptLee; zero before it runs.
  std::vector<std::uint8_t> swept;

  std::vector<Position> c1;  // current wave, first K entries valid
  std::vector<Position> c2;  // next wave, first L entries valid
  std::int32_t K = 0;
  std::int32_t L = 0;
  std::int32_t V = -1;  // running wave; the answer after a successful Lee

  char& cell(std::int32_t i, std::int32_t j) {
    return a[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)];
  }
};

}  // namespace kordavin::internal
