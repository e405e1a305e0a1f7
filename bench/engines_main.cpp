// engines_main.cpp - kordavin-bench ENGINE: the benchmark's other engines,
// run like the program itself (kordavin07.in in, kordavin.out out).
//   plain  the plain wave search (plain_waves.h), the reference
//   read   only reads the instance the way the program does: the input floor
// Not installed; errors are reported like the program's.
#include <cstdio>
#include <cstring>
#include <new>

#include "plain_waves.h"
#include "read.h"
#include "write.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kordavin-bench plain|read\n");
    return 2;
  }
  try {
    kordavin::State s;
    kordavin::Read(s);
    if (std::strcmp(argv[1], "plain") == 0) {
      kordavin::Write(s, kordavin::kAnswerFile, kordavin::PlainLee);
    } else if (std::strcmp(argv[1], "read") != 0) {
      std::fprintf(stderr, "kordavin-bench: unknown engine %s\n", argv[1]);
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
