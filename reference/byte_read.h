// byte_read.h - ReadBytes: fills a ByteGrid from the input file (or, for
// tests, a string), by the same token rules and errors as the program's Read.
//
// Contract: on return m, n and the grid hold the instance by the token rules
// of instance_format.h, and c1, c2 have room for every wave; on any input error
// a Failure naming the input file is thrown and nothing else is touched.
// All memory of the run is allocated here, so a grid that does not fit in
// memory is an input error, reported before the answer file is opened.
//
// Cost: one pass over the file, O(file size + m * n). Tested by
// tests/read_test.cpp.
#pragma once

#include <string_view>

#include "byte_grid.h"

namespace kordavin::internal {

void ReadBytes(ByteGrid& s, const char* path = kInputFile);
void ReadBytesText(ByteGrid& s, std::string_view text);

}  // namespace kordavin::internal
