// keep_answers - makes random grids and keeps those whose answer is the one
// asked for, as a setter of puzzles would: the kordavin library in a loop.
//
//   keep_answers ROWS COLUMNS ANSWER [COUNT [SEED]]
//
// Prints each grid kept in the input file's format, and on standard error
// how many were tried. Grids are open with probability 0.6 a cell, blocked
// otherwise, with now and then a '#'. Exit status 0 when COUNT grids were
// kept within a million tries, 1 otherwise, 2 on wrong arguments.
#include <kordavin/kordavin.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fputs("usage: keep_answers ROWS COLUMNS ANSWER [COUNT [SEED]]\n", stderr);
    return 2;
  }
  const int rows = std::atoi(argv[1]), columns = std::atoi(argv[2]);
  const long answer = std::atol(argv[3]);
  const int count = argc > 4 ? std::atoi(argv[4]) : 1;
  std::mt19937_64 rng(argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1);
  if (rows < 1 || columns < 1 || count < 1) {
    std::fputs("keep_answers: ROWS, COLUMNS and COUNT must be positive\n", stderr);
    return 2;
  }
  std::uniform_real_distribution<double> u(0, 1);
  int kept = 0;
  long tried = 0;
  std::vector<std::string> grid(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), '0'));
  try {
    while (kept < count && tried < 1000000) {
      ++tried;
      for (std::string& row : grid) {
        for (char& c : row) {
          const double x = u(rng);
          c = x < 0.4 ? '1' : x < 0.43 ? '#' : '0';
        }
      }
      const std::optional<std::int64_t> found = kordavin::Solve(kordavin::Grid::FromRows(grid));
      if (!found || *found != answer) continue;
      ++kept;
      std::printf("%d %d\n", rows, columns);
      for (const std::string& row : grid) std::printf("%s\n", row.c_str());
    }
  } catch (const kordavin::Error& e) {
    std::fprintf(stderr, "keep_answers: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "keep_answers: kept %d of %ld grids (kordavin %s)\n", kept, tried, kordavin::Version());
  return kept == count ? 0 : 1;
}
