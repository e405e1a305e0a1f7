// check.cpp - route text and the independent route check. See check.h.
#include "route/check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kordavin {
namespace {

std::string Cell(std::int64_t i, std::int64_t j) {
  char text[64];
  std::snprintf(text, sizeof text, "(%lld, %lld)", static_cast<long long>(i), static_cast<long long>(j));
  return text;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The whitespace-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && Blank(line[k])) ++k;
    const std::size_t start = k;
    while (k < line.size() && !Blank(line[k])) ++k;
    if (k > start) words.push_back(line.substr(start, k - start));
  }
  return words;
}

bool Number(std::string_view word, std::int64_t& value) {
  const char* end = word.data() + word.size();
  const auto [p, ec] = std::from_chars(word.data(), end, value);
  return ec == std::errc() && p == end;
}

std::string Shown(std::string_view line) {
  std::string s;
  for (char c : line.substr(0, 40)) s += (c >= 0x20 && c < 0x7f) ? c : '?';
  return "\"" + s + (line.size() > 40 ? "...\"" : "\"");
}

}  // namespace

RouteText ParseRoute(std::string_view text, const std::string& name) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  while (!lines.empty() && Words(lines.back()).empty()) lines.pop_back();
  auto fail = [&name](std::size_t line, const std::string& why) {
    return Failure(name, "line " + std::to_string(line + 1) + ": " + why);
  };
  if (lines.empty()) throw Failure(name, "empty: expected the number of slides on the first line");
  RouteText route;
  const std::vector<std::string_view> first = Words(lines[0]);
  if (first.size() == 2 && first[0] == "NO" && first[1] == "SOLUTION") {
    if (lines.size() > 1) throw fail(1, "nothing may follow NO SOLUTION");
    route.no_solution = true;
    return route;
  }
  if (first.size() != 1 || !Number(first[0], route.slides) || route.slides < 0) {
    throw fail(0, "expected the number of slides or NO SOLUTION, found " + Shown(lines[0]));
  }
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string_view> words = Words(lines[k]);
    std::int64_t i = 0, j = 0;
    if (words.size() != 2 || !Number(words[0], i) || !Number(words[1], j)) {
      throw fail(k, "expected a cell as two numbers \"i j\", found " + Shown(lines[k]));
    }
    // Beyond 32 bits no cell lies in any grid; CheckRoute reports it.
    const auto clamp = [](std::int64_t v) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    route.cells.push_back({clamp(i), clamp(j)});
    route.lines.push_back(static_cast<std::int64_t>(k + 1));
  }
  return route;
}

std::string CheckRoute(const Grid& grid, const RouteText& route) {
  const std::vector<Position>& cells = route.cells;
  if (route.no_solution) return "the route says NO SOLUTION";
  if (cells.size() < 2) return "a route needs a start and at least one slide, this one has " +
                               std::to_string(cells.size()) + (cells.size() == 1 ? " cell" : " cells");
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Position c = cells[k];
    if (c.i < 0 || c.i >= grid.m || c.j < 0 || c.j >= grid.n) {
      return "line " + std::to_string(route.lines[k]) + ": cell " + Cell(c.i, c.j) + " lies outside the " +
             std::to_string(grid.m) + " x " + std::to_string(grid.n) + " grid";
    }
  }
  if (cells[0].i != 0) return "the start " + Cell(cells[0].i, cells[0].j) + " is not in the first row";
  for (std::size_t k = 1; k < cells.size(); ++k) {
    const Position a = cells[k - 1], b = cells[k];
    const std::int64_t di = b.i - a.i, dj = b.j - a.j;
    const std::string slide = "slide " + std::to_string(k) + " from " + Cell(a.i, a.j) + " to " + Cell(b.i, b.j);
    if (di == 0 && dj == 0) return slide + " does not move";
    if (di != 0 && dj != 0 && std::llabs(di) != std::llabs(dj)) {
      return slide + " is not straight along a row, a column or a diagonal";
    }
    const std::int64_t length = std::max(std::llabs(di), std::llabs(dj));
    const std::int64_t si = di / length, sj = dj / length;
    for (std::int64_t t = 1; t <= length; ++t) {
      const std::int64_t i = a.i + t * si, j = a.j + t * sj;
      if (!grid.Open(i, j)) {
        return slide + (t == length ? " stops on blocked cell " : " passes over blocked cell ") + Cell(i, j);
      }
    }
    if (grid.Hash(b.i, b.j)) return slide + " stops on '#' cell " + Cell(b.i, b.j) + ", where no slide may stop";
  }
  const Position last = cells.back();
  if (last.i != grid.m - 1) return "the last cell " + Cell(last.i, last.j) + " is not in the last row";
  const auto slides = static_cast<std::int64_t>(cells.size()) - 1;
  if (route.slides != slides) {
    return "the first line says " + std::to_string(route.slides) + " slides, the route has " + std::to_string(slides);
  }
  return "";
}

std::string RouteTextOf(const std::vector<Position>& cells) {
  if (cells.empty()) return "NO SOLUTION\n";
  std::string text = std::to_string(cells.size() - 1) + "\n";
  for (const Position& c : cells) text += std::to_string(c.i) + " " + std::to_string(c.j) + "\n";
  return text;
}

}  // namespace kordavin
