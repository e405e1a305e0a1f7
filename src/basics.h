// basics.h - what every part of the program shares: the file names, the
// user-caused failure, and the position of a cell.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kordavin {

inline constexpr const char* kInputFile = "kordavin07.in";
inline constexpr const char* kAnswerFile = "kordavin.out";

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

}  // namespace kordavin
