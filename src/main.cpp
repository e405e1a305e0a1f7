// main.cpp - kordavin: reads kordavin07.in, writes kordavin.out.
//
// Contract: arguments and environment are ignored and nothing goes to stdout.
// Success: exit 0, silent. A user-caused failure (input, answer file,
// memory): one line "kordavin: FILE: reason" on stderr and exit 1. The whole
// instance is read and all memory the search needs is allocated before the
// answer file is opened, so a failure there leaves that file untouched.
// Tested end to end by tests/e2e_test.cpp.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include <unistd.h>

#include "answer_file.h"
#include "read.h"
#include "search/lee.h"

namespace kordavin {
namespace {

// The search's memory for `grid`, or the Failure that the grid does not fit.
LeeScratch ScratchFor(const Grid& grid) {
  try {
    return LeeScratch(grid.m, grid.n);
  } catch (const std::bad_alloc&) {
    throw DoesNotFit(kInputFile, grid.m, grid.n);
  }
}

constexpr char kOutOfMemory[] = "kordavin: kordavin07.in: out of memory\n";

// Where the process has almost no memory at all, not even for the exception
// object, the runtime cannot throw std::bad_alloc and calls terminate with
// no exception active: that is reported like any memory failure. Any other
// terminate is a programmer error and aborts as usual.
[[noreturn]] void OnTerminate() {
  if (std::current_exception() == nullptr) {
    (void)!write(STDERR_FILENO, kOutOfMemory, sizeof kOutOfMemory - 1);
    std::_Exit(1);
  }
  std::abort();
}

}  // namespace
}  // namespace kordavin

int main() {
  using namespace kordavin;
  std::set_terminate(OnTerminate);
  try {
    Grid grid = Read(kInputFile);
    LeeScratch scratch = ScratchFor(grid);
    AnswerFile answer_file(kAnswerFile);
    answer_file.Write(Lee(grid, scratch));
    return 0;
  } catch (const Failure& e) {
    std::fprintf(stderr, "kordavin: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    // Beyond the grid and the scratch only small allocations remain
    // (messages, the answer's text), whose failure names no size.
    std::fputs(kOutOfMemory, stderr);
  }
  return 1;
}
