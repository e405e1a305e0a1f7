// fuzz_read.cpp - libFuzzer target: arbitrary bytes as the input file.
//
// The bytes go to the program's reader; when they form an instance, the
// program's search runs on it, as shipped and with each step forced. Any
// crash, sanitizer report or hang is a fault; a rejected input must be
// rejected with a Failure, nothing else. Grids are capped at 2^16 padded
// cells so that an input cannot ask for gigabytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "grid.h"
#include "lee.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int answers[4];
  const double ratios[4] = {kordavin::LeeOptions{}.cells_per_word, kordavin::kAlwaysPerCell,
                            kordavin::kAlwaysBitRows, kordavin::kAlwaysBitRows};
  for (int k = 0; k < 4; ++k) {
    kordavin::Grid g;
    try {
      kordavin::ReadText(g, text, std::int64_t{1} << 16);
    } catch (const kordavin::Failure&) {
      return 0;
    }
    const int found = kordavin::Lee(g, {ratios[k], kordavin::kListCapacity, k == 3});  // 3: portable passes
    answers[k] = found ? g.V : -1;
  }
  if (answers[0] != answers[1] || answers[0] != answers[2] || answers[0] != answers[3]) std::abort();
  return 0;
}
