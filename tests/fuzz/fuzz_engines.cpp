// fuzz_engines.cpp - differential libFuzzer target: every engine against the
// plain wave search on small grids of arbitrary cells.
//
// Decoding: byte 0 gives m (1..24), byte 1 n (1..24), byte 2 the step-choice
// ratio; then each row takes a length byte (a row word may be short or run
// long) and that many cell bytes. A whitespace byte cannot be part of a row
// word, so it becomes '0'; every other byte is a cell as it stands. Missing
// bytes make short rows. The plain waves are the reference; the per-cell
// swept search must match them record for record, and the program's engine
// must give the same answer in every form of tests/engine_forms.h, each also
// with a fuzzed step-choice ratio and tiny lists, and with every kernel set
// (the reader's included); and FindRoute's route, on the narrow engine and
// on the wide one from the first row alone and from both ends over a few
// rows, must have the answer's slides and pass CheckRoute. Any difference
// aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../engine_forms.h"
#include "../grids.h"
#include "byte_read.h"
#include "instance/input.h"
#include "kernels/classify.h"
#include "kernels/table.h"
#include "plain_waves.h"
#include "route/check.h"
#include "search/slide_walk.h"
#include "swept_lee.h"

using kordavin::internal::testing::BitAnswer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int m = 1 + data[0] % 24, n = 1 + data[1] % 24;
  const double ratio = data[2] / 16.0;
  std::size_t at = 3;
  std::string text = std::to_string(m) + " " + std::to_string(n) + "\n";
  for (int i = 0; i < m; ++i) {
    std::size_t len = at < size ? 1 + data[at++] % (n + 4) : 1;
    std::string row;
    for (; len > 0; --len) {
      const char c = at < size ? static_cast<char>(data[at++]) : '0';
      row += kordavin::internal::IsSpace(c) ? '0' : c;
    }
    text += row + "\n";
  }
  kordavin::internal::ByteGrid plain, swept;
  kordavin::internal::ReadBytesText(plain, text);
  kordavin::internal::ReadBytesText(swept, text);
  const int found = kordavin::internal::PlainLee(plain);
  const int expected = found ? plain.V : -1;
  const int by_swept = kordavin::internal::SweptLee(swept) ? swept.V : -1;
  if (by_swept != expected || swept.a != plain.a || swept.L != plain.L) std::abort();
  const std::string answer = kordavin::internal::AnswerText({found != 0, plain.V});
  for (std::int32_t k = 0; k < plain.L; ++k) {
    const auto x = plain.c2[static_cast<std::size_t>(k)], y = swept.c2[static_cast<std::size_t>(k)];
    if (x.i != y.i || x.j != y.j) std::abort();
  }
  // Every form, its state checked after every wave (a broken invariant
  // throws, which the fuzzer reports as a crash); then the forms again with
  // the fuzzed step-choice bias, hand-over, list capacity and wave threshold.
  for (const kordavin::internal::testing::EngineForm& form : kordavin::internal::testing::EngineForms()) {
    const kordavin::internal::ScopedKernels kernels(form.kernels);
    if (BitAnswer(text, kordavin::internal::testing::Verified(form.options)) != answer) std::abort();
    kordavin::internal::LeeOptions fuzzed = form.options;
    fuzzed.per_cell_bias = ratio;
    fuzzed.list_capacity = 1 + data[2] % 5u;
    fuzzed.hand_over_after = static_cast<std::int32_t>(data[1] % 3u);
    if (fuzzed.parallel_work > 0) fuzzed.parallel_work = static_cast<double>(data[2] % 8u);
    if (BitAnswer(text, kordavin::internal::testing::Verified(fuzzed)) != answer) std::abort();
  }
  for (const kordavin::internal::LeeOptions& options :
       {kordavin::internal::LeeOptions{},
        kordavin::internal::LeeOptions{
            .narrow = false, .per_cell_bias = ratio, .hand_over_after = data[1] % 3, .list_capacity = 1 + data[2] % 5u},
        kordavin::internal::LeeOptions{.narrow = false,
        .ends = kordavin::internal::Ends::kBoth,
        .parallel_work = 0,
        .last_rows = 2 + data[0] % 4,
        .copy_ahead = 1}}) {
    kordavin::internal::Grid grid = kordavin::internal::ReadText(text);
    kordavin::internal::SearchMemory memory(grid.m, grid.n, options);
    const kordavin::internal::Route route =
        kordavin::internal::FindRoute(grid, memory, kordavin::internal::testing::Verified(options));
    if (kordavin::internal::AnswerText(route.answer) != answer) std::abort();
    if (route.cells.size() != (found ? static_cast<std::size_t>(plain.V) + 2 : 0)) std::abort();
    if (found &&
        !kordavin::internal::CheckRoute(grid, kordavin::internal::RouteTextOf(route.cells), "").fault.empty()) {
      std::abort();
    }
  }
  for (const kordavin::internal::KernelSet set : kordavin::internal::RunnableKernelSets()) {
    const kordavin::internal::ScopedKernels kernels(set);
    if (BitAnswer(text, {.narrow = false, .per_cell_bias = ratio}) != answer) std::abort();
  }
  return 0;
}
