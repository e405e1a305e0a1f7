// main.cpp - kordavin: reads kordavin07.in, writes kordavin.out.
//
// Contract: arguments and environment are ignored and nothing goes to stdout.
// Success: exit 0, silent. A user-caused failure (input, answer file, memory):
// one line "kordavin: FILE: reason" on stderr and exit 1; an input failure
// leaves the answer file untouched, since Read runs before Write opens it.
#include <cstdio>
#include <new>

#include "grid.h"
#include "lee.h"
#include "write.h"

int main() {
  try {
    kordavin::Grid g;
    kordavin::Read(g);
    kordavin::Write([&g] {
      const int found = kordavin::Lee(g);
      return kordavin::Answer{found, g.V};
    });
    return 0;
  } catch (const kordavin::Failure& e) {
    std::fprintf(stderr, "kordavin: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "kordavin: out of memory\n");
  }
  return 1;
}
