// parallel_read.h - the row words of a large input held in memory (a mapped
// file) read into bit rows on several threads, where every row word lies at
// one distance after the one before it, as in a file written a row a line.
//
// Contract: ReadRegularRows takes `rest`, the input's bytes after the
// header's second number, and `g`, sized m x n (m, n >= 1) with every word
// zero and no '#' words. The rows are regular when row word i is the n
// bytes at s + i d, where s is the first byte after the whitespace that
// opens `rest`, none of those n bytes is whitespace, and each row word is
// followed by d - n bytes of whitespace (d > n), the last one by whitespace
// or the end of `rest`. That is exactly the case where formatted extraction
// (instance_format.h) reads those n bytes as row word i whole: then it
// fills `g` as the reader on one thread does (read.h: the same kOpen
// words, '#' words made room for where and only where a row holds a '#')
// and returns true. Otherwise it returns false, and `g` holds some rows
// read and others not: the caller reads the input again on one thread,
// which gives the message (a row word short or missing, the file cut
// short). Bytes after the last row word are not read.
// Threads: the calling one and up to `threads - 1` more, each taking the
// next block of about `block_bytes` of input (whole rows) as it comes to
// it, so that a thread the system does not run leaves its blocks to the
// others; the calling thread reads the first block alone, where the first
// '#' usually is, and lays the grid out for '#' then. A later first '#'
// is kept aside a row at a time and laid in once every block is read.
// With `give_back`, the pages of `rest` that a block read covers whole are
// given back as it ends (the memory a mapping holds counts as the
// process's). Throws std::bad_alloc where the '#' words cannot be had.
// Cost: O(size of `rest` read + m W), spread over the threads.
// Tested by tests/read_test.cpp against the reader on one thread, on
// random texts regular and not, in blocks of a row or a few, on up to
// eight threads.
#pragma once

#include <cstddef>
#include <string_view>

#include "grid.h"

namespace kordavin::internal {

struct RowBlocks {
  unsigned threads = 1;  // at most, the calling one included
  std::size_t block_bytes = std::size_t{1} << 20;
  bool give_back = false;  // the pages of the bytes read, once read
};

bool ReadRegularRows(std::string_view rest, Grid& g, const RowBlocks& blocks);

}  // namespace kordavin::internal
