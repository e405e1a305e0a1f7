// basics.h - what every part of the program shares: the file names, the
// user-caused failure, the position of a cell and the search's answer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kordavin::internal {

inline constexpr const char* kInputFile = "kordavin07.in";
inline constexpr const char* kAnswerFile = "kordavin.out";

// A user-caused failure: `file` names what it is about (the input, the
// answer file; for kordavin-route also -o, --png, --html and the route to
// check; for the library the text or file given), `what()` is "FILE:
// reason". kordavin prints "kordavin: " and it and exits 1; kordavin-route
// prints "kordavin-route: " and it and exits 2; the library throws it on
// as kordavin::Error.
class Failure : public std::runtime_error {
 public:
  Failure(std::string file, const std::string& reason)
      : std::runtime_error(file + ": " + reason), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// The Failure for a grid of m x n cells whose memory cannot be had.
inline Failure DoesNotFit(const std::string& file, std::int32_t m, std::int32_t n) {
  return Failure(file,
                 "the grid of " + std::to_string(m) + " x " + std::to_string(n) + " cells does not fit in memory");
}

struct Position {
  std::int32_t i;  // row, 0 = first row of the input
  std::int32_t j;  // column, 0 = first character of a row word
};

// What a search finds: whether a slide sequence reaches the last row and,
// if so, V = the fewest slides minus one (the wave that reached it).
struct Answer {
  bool found = false;
  std::int32_t V = -1;
};

}  // namespace kordavin::internal
