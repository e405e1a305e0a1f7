// route_text.cpp - see route_text.h.
#include "route/route_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace kordavin::internal {
namespace {

// Parses a route's text from windows of buffered input, and writes one from a list of cells. The
// constructor takes the first line and settles whether it states a slide count or NO SOLUTION;
// each call of Next then pulls lines through NextLine, which refills line_ and advances number_,
// until one yields a cell. Words returns views into line_, so they hold only until the next
// NextLine.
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
    // Capping at every digit keeps value at or below 2^40, so value * 10 + 9 stays far inside 64
    // bits however many digits follow.
    value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 40);
  }
  return negative ? -value : value;
}

std::string Shown(std::string_view line) {
  std::string s;
  // Bytes outside printable ASCII become '?', so a message can't carry control characters from the
  // input to a terminal.
  for (char c : line.substr(0, 40)) s += (c >= 0x20 && c < 0x7f) ? c : '?';
  return "\"" + s + (line.size() > 40 ? "...\"" : "\"");
}

// "line L: why", naming the input.
Failure LineFailure(const Input& in, std::int64_t line, const std::string& why) {
  return Failure(in.name(), "line " + std::to_string(line) + ": " + why);
}

}  // namespace

RouteReader::RouteReader(Input& in) : in_(in) {
  // The first line that is not blank; blank lines before it are no route.
  if (!NextLine() || Words(line_).empty()) {
    while (NextLine()) {
      if (!Words(line_).empty()) throw LineFailure(in_, 1, "expected the number of slides or NO SOLUTION, found \"\"");
    }
    throw Failure(in_.name(), "empty: expected the number of slides on the first line");
  }
  const std::vector<std::string_view> first = Words(line_);
  no_solution_ = first.size() == 2 && first[0] == "NO" && first[1] == "SOLUTION";
  // -1 stands for a line that is not one number; a written negative such as "-5" is refused by the
  // same test below.
  stated_ = first.size() == 1 ? Number(first[0]).value_or(-1) : -1;
  if (!no_solution_ && stated_ < 0) {
    throw LineFailure(in_, 1, "expected the number of slides or NO SOLUTION, found " + Shown(line_));
  }
  // Copied, since first points into line_, which the next read overwrites.
  stated_text_ = std::string(first[0]);
}

std::optional<RouteCell> RouteReader::Next() {
  while (NextLine()) {
    const std::vector<std::string_view> words = Words(line_);
    if (words.empty()) {
      if (blank_ == 0) blank_ = number_;
      continue;
    }
    if (no_solution_) throw LineFailure(in_, blank_ != 0 ? blank_ : number_, "nothing may follow NO SOLUTION");
    if (blank_ != 0) throw LineFailure(in_, blank_, "expected a cell as two numbers \"i j\", found \"\"");
    const std::optional<std::int64_t> i = words.size() == 2 ? Number(words[0]) : std::nullopt;
    const std::optional<std::int64_t> j = words.size() == 2 ? Number(words[1]) : std::nullopt;
    if (!i || !j) throw LineFailure(in_, number_, "expected a cell as two numbers \"i j\", found " + Shown(line_));
    return RouteCell{number_, *i, *j, "(" + std::string(words[0]) + ", " + std::string(words[1]) + ")"};
  }
  return std::nullopt;
}

// Lines of at most kMaxRouteLine bytes, so that a text without newlines
// is refused at once rather than held in memory.
bool RouteReader::NextLine() {
  line_.clear();
  bool any = false;
  for (std::string_view w = in_.Window(); !w.empty(); w = in_.Window()) {
    any = true;
    const void* nl = std::memchr(w.data(), '\n', w.size());
    const std::size_t take =
        nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()) : w.size();
    // Tested before appending, so line_ never outgrows the limit even when a line spans several
    // windows.
    if (line_.size() + take > kMaxRouteLine) {
      throw LineFailure(in_, number_ + 1,
                        "longer than " + std::to_string(kMaxRouteLine) + " bytes, which no route's line is");
    }
    line_.append(w.data(), take);
    // The newline is consumed too, though line_ leaves it out; otherwise the next call would read
    // an empty line.
    in_.Consume(nl != nullptr ? take + 1 : take);
    if (nl != nullptr) break;
  }
  // A last line without a newline still counts, while a text ending in a newline gains no extra
  // empty line.
  if (any) ++number_;
  return any;
}

void WriteRoute(std::FILE* file, const std::vector<Position>& cells) {
  if (cells.empty()) {
    std::fputs("NO SOLUTION\n", file);
    return;
  }
  // The start is a cell but not a slide: three cells state 2, and a lone start states 0.
  std::fprintf(file, "%zu\n", cells.size() - 1);
  for (const Position& c : cells) std::fprintf(file, "%d %d\n", c.i, c.j);
}

std::string RouteTextOf(const std::vector<Position>& cells) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&data, &size);
  if (memory == nullptr) throw std::bad_alloc();
  WriteRoute(memory, cells);
  // Closing flushes the stream and settles data and size, so it must come before they are read;
  // the buffer is then ours to free.
  const bool written = std::fclose(memory) == 0;
  std::string text(data, written ? size : 0);
  std::free(data);
  if (!written) throw std::bad_alloc();
  return text;
}

}  // namespace kordavin::internal
