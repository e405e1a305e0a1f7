// write.h - Write: opens (and empties) the answer file, runs the search once,
// and stores its answer.
//
// Contract: the answer file holds the wave number V and one newline, or the
// eleven bytes "NO SOLUTION" without a newline. It is opened before the
// search, so it exists, empty, while the search runs. A file that cannot be
// opened, written, flushed or closed throws a Failure naming it, with the
// system's reason. Tested end to end by tests/e2e_test.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "basics.h"

namespace kordavin {

// What a search returns: found (1 or 0), and the wave V when found.
struct Answer {
  int found;
  std::int32_t V;
};

// The exact bytes of the answer file for a search result.
std::string AnswerText(const Answer& answer);

void Write(const std::function<Answer()>& search, const char* path = kAnswerFile);

}  // namespace kordavin
