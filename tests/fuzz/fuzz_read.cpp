// fuzz_read.cpp - libFuzzer target: arbitrary bytes as the input file.
//
// The bytes go to the program's reader; when they form an instance, the
// program's search runs on it in each large form of tests/engine_forms.h
// (as shipped, each step forced, from both ends), all giving one answer. Any
// crash, sanitizer report or hang is a fault; a rejected input must be
// rejected with a Failure, nothing else. Grids are capped at 2^16 padded
// cells so that an input cannot ask for gigabytes. Where the rows are laid
// out regularly, reading them in blocks on three threads gives the same
// words as reading them on one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../engine_forms.h"
#include "instance/instance_format.h"
#include "instance/parallel_read.h"
#include "instance/read.h"
#include "search/lee.h"

namespace {

// The sink that takes only the size from the header.
struct SizeOnly {
  void Begin(std::int32_t, std::int32_t) {}
};

// The rows of `text`, read as `grid` was, in blocks of 7 bytes on three
// threads where they are laid out regularly: any word that differs is a fault.
void ExpectRowBlocksAgree(std::string_view text, const kordavin::internal::Grid& grid) {
  using namespace kordavin::internal;
  if (std::int64_t{grid.m} * grid.n == 0) return;
  Input in(text);
  SizeOnly sink;
  (void)ParseHeader(in, sink);
  Grid blocks;
  blocks.Allocate(grid.m, grid.n);
  if (!ReadRegularRows(in.Rest(), blocks, {.threads = 3, .block_bytes = 7})) return;
  if (blocks.stride != grid.stride) std::abort();
  for (std::size_t k = 0; k < grid.Words(); ++k) {
    if (blocks.cells.data()[k] != grid.cells.data()[k]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int first = -2;
  for (const kordavin::internal::testing::EngineForm& form : kordavin::internal::testing::EngineForms()) {
    if (!form.large) continue;
    const kordavin::internal::ScopedKernels kernels(form.kernels);
    kordavin::internal::Grid grid;
    try {
      grid = kordavin::internal::ReadText(text, std::int64_t{1} << 16);
    } catch (const kordavin::internal::Failure&) {
      return 0;
    }
    if (first == -2) ExpectRowBlocksAgree(text, grid);
    kordavin::internal::SearchMemory memory(grid.m, grid.n, form.options);
    const kordavin::internal::Answer answer = kordavin::internal::Lee(grid, memory, form.options).answer;
    const int got = answer.found ? answer.V : -1;
    if (first == -2) first = got;
    if (got != first) std::abort();
  }
  return 0;
}
