// state.h - the instance and the search state that Read, Lee and Write share.
//
// Contract: after Read (read.h) `m`, `n` and the grid `a` hold the instance,
// and `c1`, `c2` have the capacity that every wave of Lee (lee.h) needs, so
// the search itself never allocates. Cell (i, j) is a[i * n + j]: '1' is a
// blocked cell, '#' an open cell that is never a stopping place, and every
// other byte an open cell. Lee overwrites the cells it records with '#'.
//
// Memory: m * n bytes of grid, m * n bytes of swept bits, and two position
// lists of 8 bytes an entry, sized to the cells that can ever be recorded.
// Tests build a State in memory (ReadText) and search it without files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kordavin {

inline constexpr const char* kInputFile = "kordavin07.in";
inline constexpr const char* kAnswerFile = "kordavin.out";

// Largest accepted m * n. The per-cell engine needs at most 18 bytes a cell
// (grid, swept bits, two full lists), so 10^9 cells stay within 24 GiB.
inline constexpr std::int64_t kMaxCells = 1'000'000'000;

// A user-caused failure: `file` is the input or the answer file, `what()`
// the reason. main prints it as "kordavin: FILE: reason" and exits 1.
class Failure : public std::runtime_error {
 public:
  Failure(std::string file, const std::string& reason)
      : std::runtime_error(file + ": " + reason), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

struct Position {
  std::int32_t i;  // row, 0 = first row of the input
  std::int32_t j;  // column, 0 = first character of a row word
};

struct State {
  std::int32_t m = 0;  // rows
  std::int32_t n = 0;  // columns
  std::vector<char> a;  // m * n cells, row-major

  // One bit per direction `dir`: a slide in that direction has walked onto
  // the cell. Owned by Lee; zero before it runs.
  std::vector<std::uint8_t> swept;

  std::vector<Position> c1;  // current wave, first K entries valid
  std::vector<Position> c2;  // next wave, first L entries valid
  std::int32_t K = 0;
  std::int32_t L = 0;
  std::int32_t V = -1;  // running wave; the answer after a successful Lee

  char& cell(std::int32_t i, std::int32_t j) {
    return a[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
             static_cast<std::size_t>(j)];
  }
};

}  // namespace kordavin
