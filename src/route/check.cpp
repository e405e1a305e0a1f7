// check.cpp - the route check, a line at a time. See check.h.
#include "route/check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace kordavin {
namespace {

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

// An optional '-' and decimal digits, saturated far beyond any grid's
// coordinates (so that a number of any length lies outside every grid).
std::optional<std::int64_t> Number(std::string_view word) {
  const bool negative = !word.empty() && word[0] == '-';
  if (negative) word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 40);
  }
  return negative ? -value : value;
}

std::string Shown(std::string_view line) {
  std::string s;
  for (char c : line.substr(0, 40)) s += (c >= 0x20 && c < 0x7f) ? c : '?';
  return "\"" + s + (line.size() > 40 ? "...\"" : "\"");
}

// A cell as read: its coordinates, and the words they were written as.
struct Cell {
  std::int64_t i, j;
  std::string text;  // "(i, j)" as written
};

std::string Text(std::int64_t i, std::int64_t j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }

// The text's lines, one at a time: each without its '\n', at most
// kMaxRouteLine bytes.
class Lines {
 public:
  explicit Lines(Input& in) : in_(in) {}
  // The next line, or false at the end of the text.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (std::string_view w = in_.Window(); !w.empty(); w = in_.Window()) {
      any = true;
      const void* nl = std::memchr(w.data(), '\n', w.size());
      const std::size_t take = nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()) : w.size();
      if (line.size() + take > kMaxRouteLine) {
        throw Failure(in_.name(), "line " + std::to_string(number_ + 1) + ": longer than " +
                                      std::to_string(kMaxRouteLine) + " bytes, which no route's line is");
      }
      line.append(w.data(), take);
      in_.Consume(nl != nullptr ? take + 1 : take);
      if (nl != nullptr) break;
    }
    if (any) ++number_;
    return any;
  }
  std::int64_t number() const { return number_; }

 private:
  Input& in_;
  std::int64_t number_ = 0;
};

// The checks of check.h, one cell at a time.
class Checker {
 public:
  Checker(const Grid& grid, bool keep) : grid_(grid), keep_(keep) {}

  void Add(std::int64_t line, Cell c) {
    ++count_;
    if (!fault_.empty()) return;
    if (c.i < 0 || c.i >= grid_.m || c.j < 0 || c.j >= grid_.n) {
      fault_ = "line " + std::to_string(line) + ": cell " + c.text + " lies outside the " + std::to_string(grid_.m) +
               " x " + std::to_string(grid_.n) + " grid";
    } else if (count_ == 1) {
      if (c.i != 0) fault_ = "the start " + c.text + " is not in the first row";
    } else {
      fault_ = Slide(count_ - 1, *last_, c);
    }
    if (keep_ && fault_.empty()) cells_.push_back({static_cast<std::int32_t>(c.i), static_cast<std::int32_t>(c.j)});
    last_ = std::move(c);
  }

  // The verdict, once every cell is in.
  CheckedRoute Finish(std::int64_t stated, std::string_view stated_text) {
    CheckedRoute route;
    route.slides = count_ - 1;
    route.fault = fault_;
    if (route.fault.empty() && count_ < 2) {
      route.fault = "a route needs a start and at least one slide, this one has " + std::to_string(count_) +
                    (count_ == 1 ? " cell" : " cells");
    } else if (route.fault.empty() && last_->i != grid_.m - 1) {
      route.fault = "the last cell " + last_->text + " is not in the last row";
    } else if (route.fault.empty() && stated != route.slides) {
      route.fault = "the first line says " + std::string(stated_text) + " slides, the route has " +
                    std::to_string(route.slides);
    }
    if (route.fault.empty()) route.cells = std::move(cells_);
    return route;
  }

 private:
  // Why slide k from a to b (both in the grid) is not one, or "".
  std::string Slide(std::int64_t k, const Cell& a, const Cell& b) const {
    const std::int64_t di = b.i - a.i, dj = b.j - a.j;
    const std::string slide = "slide " + std::to_string(k) + " from " + a.text + " to " + b.text;
    if (di == 0 && dj == 0) return slide + " does not move";
    if (di != 0 && dj != 0 && std::llabs(di) != std::llabs(dj)) {
      return slide + " is not straight along a row, a column or a diagonal";
    }
    const std::int64_t length = std::max(std::llabs(di), std::llabs(dj));
    const std::int64_t si = di / length, sj = dj / length;
    for (std::int64_t t = 1; t <= length; ++t) {
      const std::int64_t i = a.i + t * si, j = a.j + t * sj;
      if (!grid_.Open(i, j)) {
        return slide + (t == length ? " stops on blocked cell " : " passes over blocked cell ") + Text(i, j);
      }
    }
    if (grid_.Hash(b.i, b.j)) return slide + " stops on '#' cell " + b.text + ", where no slide may stop";
    return "";
  }

  const Grid& grid_;
  const bool keep_;
  std::int64_t count_ = 0;
  std::optional<Cell> last_;
  std::string fault_;
  std::vector<Position> cells_;
};

}  // namespace

CheckedRoute CheckRoute(const Grid& grid, Input& in, bool keep_cells) {
  Lines lines(in);
  auto fail = [&in](std::int64_t line, const std::string& why) {
    return Failure(in.name(), "line " + std::to_string(line) + ": " + why);
  };
  std::string line;
  // The first line that is not blank; blank lines before it are no route.
  if (!lines.Next(line) || Words(line).empty()) {
    while (lines.Next(line)) {
      if (!Words(line).empty()) throw fail(1, "expected the number of slides or NO SOLUTION, found \"\"");
    }
    throw Failure(in.name(), "empty: expected the number of slides on the first line");
  }
  const std::vector<std::string_view> first = Words(line);
  const bool no_solution = first.size() == 2 && first[0] == "NO" && first[1] == "SOLUTION";
  // The count the first line states; -1 where it states none.
  const std::int64_t stated = first.size() == 1 ? Number(first[0]).value_or(-1) : -1;
  if (!no_solution && stated < 0) {
    throw fail(1, "expected the number of slides or NO SOLUTION, found " + Shown(line));
  }
  const std::string stated_text(first[0]);  // `first` views `line`, which the loop reuses
  Checker checker(grid, keep_cells);
  std::int64_t blank = 0;  // the first of the blank lines since the last cell
  while (lines.Next(line)) {
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
      if (blank == 0) blank = lines.number();
      continue;
    }
    if (no_solution) throw fail(blank != 0 ? blank : lines.number(), "nothing may follow NO SOLUTION");
    if (blank != 0) throw fail(blank, "expected a cell as two numbers \"i j\", found \"\"");
    const std::optional<std::int64_t> i = words.size() == 2 ? Number(words[0]) : std::nullopt;
    const std::optional<std::int64_t> j = words.size() == 2 ? Number(words[1]) : std::nullopt;
    if (!i || !j) throw fail(lines.number(), "expected a cell as two numbers \"i j\", found " + Shown(line));
    checker.Add(lines.number(), {*i, *j, "(" + std::string(words[0]) + ", " + std::string(words[1]) + ")"});
  }
  if (no_solution) {
    CheckedRoute route;
    route.no_solution = true;
    route.fault = "the route says NO SOLUTION";
    return route;
  }
  return checker.Finish(stated, stated_text);
}

CheckedRoute CheckRoute(const Grid& grid, std::string_view text, const std::string& name, bool keep_cells) {
  Input in(text, name);
  return CheckRoute(grid, in, keep_cells);
}

void WriteRoute(std::FILE* file, const std::vector<Position>& cells) {
  if (cells.empty()) {
    std::fputs("NO SOLUTION\n", file);
    return;
  }
  std::fprintf(file, "%zu\n", cells.size() - 1);
  for (const Position& c : cells) std::fprintf(file, "%d %d\n", c.i, c.j);
}

std::string RouteTextOf(const std::vector<Position>& cells) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&data, &size);
  if (memory == nullptr) throw std::bad_alloc();
  WriteRoute(memory, cells);
  const bool written = std::fclose(memory) == 0;
  std::string text(data, written ? size : 0);
  std::free(data);
  if (!written) throw std::bad_alloc();
  return text;
}

}  // namespace kordavin
