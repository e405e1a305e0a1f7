// slide_counts.h - each cell's slide count from a search's start row,
// modulo 3, as the search tells its fronts (a FrontSink): what the route's
// walk (search/slide_walk.h) steps back on.
//
// Contract: 2 bits a cell, 0 (not counted) or 1 + count mod 3, over the
// instance's rows [origin, m); rows outside read as not counted. A cell is
// counted once, by the first front that holds it.
// Memory: 2 bits per padded cell of its rows (std::bad_alloc when that
// cannot be had). Tested through the routes that FindRoute walks on it
// (tests/route_test.cpp).
#pragma once

#include <cstdint>

#include "grid.h"
#include "search/front_sink.h"

namespace kordavin::internal {

// Word w of a grid row owns two words of the counts, 32 cells each.
class SlideCounts final : public FrontSink {
 public:
  SlideCounts(std::int64_t m, std::int64_t W, std::int64_t origin = 0)
      : origin_(origin), rows_(m - origin), W2_(2 * W) {
    plane_.Allocate(static_cast<std::size_t>(rows_ * W2_));
  }
  // The cells `bits` of word w of row i, none counted yet or counted the
  // same, have `count`.
  void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) override {
    const std::uint64_t code = Code(count);
    std::uint64_t* words = Words(i, w);
    words[0] |= Spread(static_cast<std::uint32_t>(bits)) * code;
    words[1] |= Spread(static_cast<std::uint32_t>(bits >> 32)) * code;
  }
  void Prefetch(std::int64_t i, std::int64_t w) const override { __builtin_prefetch(Words(i, w)); }

  bool Holds(std::int64_t i) const { return i >= origin_ && i < origin_ + rows_; }
  unsigned Get(std::int64_t i, std::int64_t j) const {
    return Holds(i) ? static_cast<unsigned>(Words(i, j >> 6)[(j >> 5) & 1] >> (2 * (j & 31))) & 3u : 0u;
  }
  // The cells of word w of row i whose entry is `code`, as a word of bits.
  std::uint64_t Match(std::int64_t i, std::int64_t w, unsigned code) const {
    if (!Holds(i)) return 0;
    const std::uint64_t* words = Words(i, w);
    const std::uint64_t pattern = 0x5555555555555555ull * code;
    auto half = [pattern](std::uint64_t x) {
      x ^= pattern;  // a matching cell's two bits are now 00
      return Gather(~(x | x >> 1) & 0x5555555555555555ull);
    };
    return half(words[0]) | half(words[1]) << 32;
  }
  static unsigned Code(std::int64_t count) { return static_cast<unsigned>(count % 3 + 1); }
  // The code of the count one less.
  static unsigned Before(unsigned code) { return code == 1 ? 3 : code - 1; }

 private:
  std::uint64_t* Words(std::int64_t i, std::int64_t w) const { return plane_.data() + (i - origin_) * W2_ + 2 * w; }
  // Bit k of x to bit 2k.
  static std::uint64_t Spread(std::uint32_t x32) {
    std::uint64_t x = x32;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    x = (x | x << 8) & 0x00FF00FF00FF00FFull;
    x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | x << 2) & 0x3333333333333333ull;
    x = (x | x << 1) & 0x5555555555555555ull;
    return x;
  }
  // Bit 2k of x to bit k: Spread undone.
  static std::uint64_t Gather(std::uint64_t x) {
    x &= 0x5555555555555555ull;
    x = (x | x >> 1) & 0x3333333333333333ull;
    x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | x >> 4) & 0x00FF00FF00FF00FFull;
    x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
    x = (x | x >> 16) & 0x00000000FFFFFFFFull;
    return x;
  }

  std::int64_t origin_, rows_, W2_;
  Plane plane_;
};

}  // namespace kordavin::internal
