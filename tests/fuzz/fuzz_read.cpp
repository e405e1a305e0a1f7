// fuzz_read.cpp - libFuzzer target: arbitrary bytes as the input file.
//
// The bytes go to the program's reader; when they form an instance, the
// program's search runs on it in each large form of tests/engine_forms.h
// (as shipped, each step forced, from both ends), all giving one answer. Any
// crash, sanitizer report or hang is a fault; a rejected input must be
// rejected with a Failure, nothing else. Grids are capped at 2^16 padded
// cells so that an input cannot ask for gigabytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../engine_forms.h"
#include "instance/read.h"
#include "search/lee.h"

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
    kordavin::internal::SearchMemory memory(grid.m, grid.n, form.options);
    const kordavin::internal::Answer answer = kordavin::internal::Lee(grid, memory, form.options).answer;
    const int got = answer.found ? answer.V : -1;
    if (first == -2) first = got;
    if (got != first) std::abort();
  }
  return 0;
}
