// reference.h - a deliberately simple answer for tests: breadth-first search
// over cells, with a distance table instead of marks in the grid.
//
// ReferenceAnswer(rows, m, n) is the answer file's text for the grid whose
// row i is rows[i] (cells past the end of a row word are open). It shares no
// code with the program: each slide is walked cell by cell to the wall, and a
// cell's distance is the number of slides to reach it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kordavin::internal::testing {

inline std::string ReferenceAnswer(const std::vector<std::string>& rows, int m, int n) {
  if (m <= 0 || n <= 0) return "NO SOLUTION";
  auto at = [&](int i, int j) -> char {
    const std::string& r = rows[static_cast<std::size_t>(i)];
    return static_cast<std::size_t>(j) < r.size() ? r[static_cast<std::size_t>(j)] : '\0';
  };
  std::vector<int> dist(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), -1);
  std::deque<std::pair<int, int>> queue;                 // (cell index, slides to reach it)
  for (int j = 0; j < n; ++j) queue.emplace_back(j, 0);  // starts: zero slides
  const int steps[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
  while (!queue.empty()) {
    auto [cell, d] = queue.front();
    queue.pop_front();
    for (const auto& step : steps) {
      int i = cell / n + step[0];
      int j = cell % n + step[1];
      for (; i >= 0 && i < m && j >= 0 && j < n && at(i, j) != '1'; i += step[0], j += step[1]) {
        if (at(i, j) == '#') continue;                    // passable, but never a stop
        if (i == m - 1) return std::to_string(d) + "\n";  // d + 1 slides
        int& seen = dist[static_cast<std::size_t>(i * n + j)];
        if (seen < 0) {
          seen = d + 1;
          queue.emplace_back(i * n + j, d + 1);
        }
      }
    }
  }
  return "NO SOLUTION";
}

}  // namespace kordavin::internal::testing
