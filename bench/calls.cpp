// calls - the cost of a call to the kordavin library, as a program that
// solves grids by the thousand pays it: the grid made from rows of text and
// solved, per call, on random grids of a given size.
//
//   calls SIDE [GRIDS]
//
// Makes GRIDS (default 1000, or 1 from 2000 cells a side) random grids of
// SIDE x SIDE (cells blocked with probability 0.4), then solves each in
// turn, three rounds; prints the fastest round's time per call in
// microseconds, for Grid::FromRows + Solve and for Solve alone:
//   calls 50: 1000 grids, rows+solve 12.3 us, solve 9.8 us
// The checksum of the answers keeps the calls from being optimised away.
// Whole-process figures for the same grids as files come from bench/run.
#include <kordavin/kordavin.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: calls SIDE [GRIDS]\n", stderr);
    return 2;
  }
  const int side = std::atoi(argv[1]);
  const int count = argc > 2 ? std::atoi(argv[2]) : side >= 2000 ? 1 : 1000;
  if (side < 1 || count < 1) {
    std::fputs("calls: SIDE and GRIDS must be positive\n", stderr);
    return 2;
  }
  std::mt19937_64 rng(1);
  std::bernoulli_distribution blocked(0.4);
  std::vector<std::vector<std::string>> texts(static_cast<std::size_t>(count));
  for (auto& rows : texts) {
    rows.assign(static_cast<std::size_t>(side), std::string(static_cast<std::size_t>(side), '0'));
    for (std::string& row : rows) {
      for (char& c : row) c = blocked(rng) ? '1' : '0';
    }
  }
  std::vector<kordavin::Grid> grids;
  for (const auto& rows : texts) grids.push_back(kordavin::Grid::FromRows(rows));
  double best_both = 1e300, best_solve = 1e300;
  std::int64_t checksum = 0;
  for (int round = 0; round < 3; ++round) {
    const auto a = std::chrono::steady_clock::now();
    for (const auto& rows : texts) checksum += kordavin::Solve(kordavin::Grid::FromRows(rows)).value_or(-1);
    const auto b = std::chrono::steady_clock::now();
    for (const kordavin::Grid& g : grids) checksum += kordavin::Solve(g).value_or(-1);
    const auto c = std::chrono::steady_clock::now();
    best_both = std::min(best_both, Seconds(a, b));
    best_solve = std::min(best_solve, Seconds(b, c));
  }
  std::printf("calls %d: %d grids, rows+solve %.1f us, solve %.1f us (checksum %lld)\n", side, count,
              1e6 * best_both / count, 1e6 * best_solve / count, static_cast<long long>(checksum));
  return 0;
}
