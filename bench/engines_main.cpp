// engines_main.cpp - kordavin-bench [--kernels SET] ENGINE: the benchmark's
// other engines, run like the program itself (kordavin07.in in,
// kordavin.out out). --kernels forces a kernel set by its name, portable,
// avx2 or avx512 (kernels/table.h), so that a figure can name the set it
// was measured with; a set this processor cannot run is an error.
//   plain         the plain wave search (reference/plain_waves.h), the reference
//   swept-bytes   the per-cell search with swept bits on a byte grid
//                 (reference/swept_lee.h)
//   cells         the program's wide engine with the per-cell step forced on
//                 every wave, reporting its waves as auto does
//   bits          the program's wide engine with the bit-row step forced on
//                 every wave, reporting its waves as auto does
//   auto          the program's engine as shipped, reporting on stderr how many
//                 waves took each step (both searches' waves, from both ends)
//                 and the search's own time (Lee alone, without reading)
//   wide          the program's engine as shipped but for the narrow grids'
//                 engine (search/narrow.h), which it never takes; reports
//                 as auto does
//   first         the program's engine from the first row alone, on one thread
//                 (reading too)
//   both-one-thread  the program's engine from both ends, the two searches in
//                 turn on one thread (reading too)
//   read          only reads the instance the way the program does: the input floor
//   read-one-thread  reads it on one thread
// Not installed; errors are reported like the program's.
#include <chrono>
#include <cstdio>
#include <new>
#include <string>

#include "byte_read.h"
#include "instance/read.h"
#include "kernels/table.h"
#include "plain_waves.h"
#include "programs/answer_file.h"
#include "search/lee.h"
#include "swept_lee.h"

namespace {

using namespace kordavin::internal;

template <int (*Search)(ByteGrid&)>
void RunBytes() {
  ByteGrid s;
  ReadBytes(s);
  AnswerFile out;
  const int found = Search(s);
  out.Write({found != 0, s.V});
}

// `read_threads` as Read takes them (0: every processor the process can use).
void RunBits(const LeeOptions& options, bool report, unsigned read_threads = 0) {
  Grid grid = Read(kInputFile, read_threads);
  SearchMemory memory(grid.m, grid.n, options);
  AnswerFile out;
  const auto start = std::chrono::steady_clock::now();
  const LeeResult result = Lee(grid, memory, options);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  out.Write(result.answer);
  if (report) {
    const WaveCounts& counts = result.counts;
    std::fprintf(stderr, "waves: %lld per-cell, %lld bit-row\n", static_cast<long long>(counts.per_cell),
                 static_cast<long long>(counts.bit_rows));
    std::fprintf(stderr, "search: %.3f ms\n", took.count());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string engine = argc == 2 ? argv[1] : "";
  if (argc == 4 && std::string(argv[1]) == "--kernels") {
    if (const std::string fault = UseKernelsNamed(argv[2]); !fault.empty()) {
      std::fprintf(stderr, "kordavin-bench: %s\n", fault.c_str());
      return 2;
    }
    engine = argv[3];
  }
  try {
    if (engine == "plain") {
      RunBytes<PlainLee>();
    } else if (engine == "swept-bytes") {
      RunBytes<SweptLee>();
    } else if (engine == "cells") {
      RunBits({.narrow = false, .per_cell_bias = kAlwaysPerCell}, true);
    } else if (engine == "bits") {
      RunBits({.narrow = false, .per_cell_bias = kAlwaysBitRows}, true);
    } else if (engine == "auto") {
      RunBits({}, true);
    } else if (engine == "wide") {
      RunBits({.narrow = false}, true);
    } else if (engine == "first") {
      RunBits({.ends = Ends::kFirstRow}, false, 1);
    } else if (engine == "both-one-thread") {
      RunBits({.ends = Ends::kBoth}, false, 1);
    } else if (engine == "read") {
      Read();
    } else if (engine == "read-one-thread") {
      Read(kInputFile, 1);
    } else {
      std::fprintf(stderr,
                   "usage: kordavin-bench [--kernels portable|avx2|avx512] "
                   "plain|swept-bytes|cells|bits|auto|wide|first|both-one-thread|read|read-one-thread\n");
      return 2;
    }
    return 0;
  } catch (const Failure& e) {
    std::fprintf(stderr, "kordavin-bench: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "kordavin-bench: out of memory\n");
  }
  return 1;
}
