// read.h - Read: the input file into bit rows (grid.h), by the token rules
// and errors of instance_format.h.
//
// Contract: returns the instance with kOpen (and kHash, when the grid holds
// a '#') filled and every other word zero. Any input error is a Failure
// naming the input file, and so is memory that cannot be had for the grid
// ("does not fit in memory"). Reading keeps only n bytes of a row word,
// never a byte per cell of the grid.
// Cost: one pass over the file, O(file size + m W), on several threads for
// a large file laid out a row a line (Read). Tested by tests/read_test.cpp
// against the byte-grid reader, through every byte classification kernel,
// and large files through Read against it too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "basics.h"
#include "grid.h"
#include "instance/input.h"

namespace kordavin::internal {

// A regular file of 8 MiB or more is read on `threads` threads (0: as many
// as the process can keep busy, system.h) where its rows are laid out
// regularly (parallel_read.h); the grid is the same on any number.
Grid Read(const char* path = kInputFile, unsigned threads = 0);
// The file at `path` read as a stream, never mapped, with Read's messages:
// for the library and the module, which leave the process's signals to it
// (a mapped file's SIGBUS handler is the programs'). One thread.
Grid ReadUnmapped(const char* path);
// Reads an open stream to its end; errors name it `name`. The caller closes it.
Grid ReadStream(std::FILE* file, const std::string& name);
// Reads an instance held in memory; `max_padded_cells` lowers the maximum.
// Errors name it `name`.
Grid ReadText(std::string_view text, std::int64_t max_padded_cells = kMaxPaddedCells,
              const std::string& name = kInputFile);
// Row i of a grid as read (no search words written) from `cells`, a byte a
// cell by the reader's rules: cells past its end are open, bytes past
// column n - 1 are not read. Makes room for '#' words at the first '#'
// (std::bad_alloc where they cannot be had). O(n).
void WriteRow(Grid& grid, std::int32_t i, std::string_view cells);

}  // namespace kordavin::internal
