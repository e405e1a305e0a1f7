// engines_main.cpp - kordavin-bench ENGINE: the benchmark's other engines,
// run like the program itself (kordavin07.in in, kordavin.out out).
//   plain     the plain wave search (plain_waves.h), the reference
//   percell   the per-cell search with swept bits on a byte grid (swept_lee.h)
//   cells     the program's engine with the per-cell step forced on every wave
//   bits      the program's engine with the bit-row step forced on every wave
//   auto      the program's engine as shipped, reporting on stderr how many
//             waves took each step (both searches' waves, from both ends)
//   first     the program's engine from the first row alone, on one thread
//   read      only reads the instance the way the program does: the input floor
// Not installed; errors are reported like the program's.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "byte_read.h"
#include "grid.h"
#include "lee.h"
#include "plain_waves.h"
#include "swept_lee.h"
#include "write.h"

namespace {

using kordavin::Answer;

template <int (*Search)(kordavin::ByteGrid&)>
void RunBytes() {
  kordavin::ByteGrid s;
  kordavin::ReadBytes(s);
  kordavin::Write([&s] {
    const int found = Search(s);
    return Answer{found, s.V};
  });
}

void RunBits(double cells_per_word, bool report, kordavin::Ends ends = kordavin::Ends::kAuto) {
  kordavin::Grid g;
  kordavin::Read(g);
  kordavin::Write([&] {
    const int found = kordavin::Lee(g, {.cells_per_word = cells_per_word, .ends = ends});
    return Answer{found, g.V};
  });
  if (report) {
    std::fprintf(stderr, "waves: %lld per-cell, %lld bit-row\n",
                 static_cast<long long>(g.per_cell_waves), static_cast<long long>(g.bit_row_waves));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string engine = argc == 2 ? argv[1] : "";
  try {
    if (engine == "plain") {
      RunBytes<kordavin::PlainLee>();
    } else if (engine == "percell") {
      RunBytes<kordavin::SweptLee>();
    } else if (engine == "cells") {
      RunBits(kordavin::kAlwaysPerCell, false);
    } else if (engine == "bits") {
      RunBits(kordavin::kAlwaysBitRows, false);
    } else if (engine == "auto") {
      RunBits(kordavin::LeeOptions{}.cells_per_word, true);
    } else if (engine == "first") {
      RunBits(kordavin::LeeOptions{}.cells_per_word, false, kordavin::Ends::kFirstRow);
    } else if (engine == "read") {
      kordavin::Grid g;
      kordavin::Read(g);
    } else {
      std::fprintf(stderr, "usage: kordavin-bench plain|percell|cells|bits|auto|first|read\n");
      return 2;
    }
    return 0;
  } catch (const kordavin::Failure& e) {
    std::fprintf(stderr, "kordavin-bench: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "kordavin-bench: out of memory\n");
  }
  return 1;
}
