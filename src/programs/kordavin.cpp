// kordavin.cpp - kordavin: reads kordavin07.in, writes kordavin.out.
//
// Contract: the environment is ignored, and so are the arguments but for
// --help and --version: the first of these prints its text on stdout and
// exits 0 without reading or writing any file. Otherwise nothing goes to
// stdout. Success: exit 0, silent. A user-caused failure (input, answer file,
// memory): one line "kordavin: FILE: reason" on stderr and exit 1. The whole
// instance is read and all memory the search needs is allocated before the
// answer file is opened, so a failure there leaves that file untouched.
// Tested end to end by tests/e2e_test.cpp.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <unistd.h>

#include "about.h"
#include "instance/read.h"
#include "programs/answer_file.h"
#include "search/lee.h"
#include "search/memory.h"

namespace kordavin::internal {
namespace {

constexpr char kHelp[] = R"help(Usage: kordavin
Reads the grid in kordavin07.in of the current folder and writes to
kordavin.out the fewest straight slides, minus one, that bring a piece from
any cell of the first row onto a cell of the last row; or NO SOLUTION.

A slide goes one or more cells in a straight line, in one of the eight
compass directions, over open cells, and may stop on any open cell it
passes that does not hold '#'. In kordavin07.in: the number of rows and of
columns, then one word a row; '1' is a blocked cell, any other byte open.

Arguments other than --help and --version are ignored, and nothing is
printed on success. Exit status: 0 on success; 1 on an error (the input
cannot be read or is not a grid, it does not fit in memory, the answer
cannot be written), with one line on standard error.

See kordavin-route(1) for the slides themselves, a route check and a picture.
)help";

// Prints what --help or --version, whichever comes first, asks for; false
// when neither is given. Nothing is allocated otherwise: a run under a tight
// memory limit must fail only where main reports it.
bool PrintRequested(int argc, char** argv, int& status) {
  for (int k = 1; k < argc; ++k) {
    const bool help = std::strcmp(argv[k], "--help") == 0;
    if (help || std::strcmp(argv[k], "--version") == 0) {
      const bool printed = std::fputs(help ? kHelp : VersionText("kordavin").c_str(), stdout) >= 0;
      status = printed && std::fflush(stdout) == 0 ? 0 : 1;
      return true;
    }
  }
  return false;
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
}  // namespace kordavin::internal

int main(int argc, char** argv) {
  using namespace kordavin::internal;
  std::set_terminate(OnTerminate);
  int status = 0;
  if (PrintRequested(argc, argv, status)) return status;
  try {
    Grid grid = Read(kInputFile);
    SearchMemory memory = SearchMemory::For(kInputFile, grid.m, grid.n);
    AnswerFile answer_file(kAnswerFile);
    answer_file.Write(Lee(grid, memory).answer);
    return 0;
  } catch (const Failure& e) {
    std::fprintf(stderr, "kordavin: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    // Beyond the grid and the search's memory only small allocations remain
    // (messages, the answer's text), whose failure names no size.
    std::fputs(kOutOfMemory, stderr);
  }
  return 1;
}
