// read.h - Read: fills a State from the input file (or, for tests, a string).
//
// Contract: on return m, n and the grid hold the instance by the token rules
// of input.h, and c1, c2 have room for every wave of Lee; on any input error
// a Failure naming the input file is thrown and nothing else is touched.
// All memory of the run is allocated here, so a grid that does not fit in
// memory is an input error, reported before the answer file is opened.
//
// Cost: one pass over the file, O(file size + m * n). Tested by
// tests/read_test.cpp and, through the binary, tests/e2e_test.cpp.
#pragma once

#include <string_view>

#include "state.h"

namespace kordavin {

void Read(State& s, const char* path = kInputFile);
void ReadText(State& s, std::string_view text);

}  // namespace kordavin
