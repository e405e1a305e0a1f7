// heat.cpp - the picture's geometry and its colour map: what a picture
// needs beside the drawing library. See picture.h.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "draw/picture.h"

namespace kordavin::internal {
namespace {

// Open cells of row `words` (`stride` apart) in columns [lo, hi).
std::int64_t OpenIn(const std::uint64_t* words, std::int64_t stride, std::int64_t lo, std::int64_t hi) {
  std::int64_t open = 0;
  while (lo < hi) {
    // For columns 60 to 70 the first pass takes 4 bits of word 0 and the second 6 bits of word 1;
    // an empty range counts 0.
    const std::int64_t w = lo >> 6, bit = lo & 63;
    const std::int64_t take = std::min<std::int64_t>(64 - bit, hi - lo);
    const std::uint64_t mask = LowBits(take) << bit;
    open += std::popcount(words[stride * w + kOpen] & mask);
    lo += take;
  }
  return open;
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, double t) {
  // The channels are promoted to int, so a falling one gives a negative difference; t must lie in
  // 0 to 1 for the result to fit a byte.
  auto mix = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

PictureGeometry PictureGeometry::Of(std::int64_t m, std::int64_t n, std::int64_t size) {
  PictureGeometry g;
  // The 1 keeps the division by `side` below defined for an empty grid.
  const std::int64_t side = std::max<std::int64_t>({m, n, 1});
  g.s = CeilDiv(side, size);
  // Cells are enlarged only when each has its own block: 300 x 200 cells at size 900 give s = 1
  // and c = 3, within the cap, while 2500 cells a side give s = 3, c = 1 and 834 blocks.
  g.c = g.s == 1 ? std::clamp<std::int64_t>(size / side, 1, kMaxCellPixels) : 1;
  g.rows = std::max<std::int64_t>(CeilDiv(m, g.s), 1);
  g.columns = std::max<std::int64_t>(CeilDiv(n, g.s), 1);
  return g;
}

PictureGeometry PictureGeometry::Blocks(std::int64_t m, std::int64_t n, std::int64_t most) {
  PictureGeometry g;
  // A first guess, rounded down, with the product taken in double so that it cannot overflow;
  // `most` must be at least 1. Partial blocks at the edges can push the count over, so the loop
  // then raises s: 1000 x 1000 cells with `most` 300 start at 57 (18 x 18 = 324) and end at 59 (17
  // x 17 = 289).
  g.s = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::sqrt(static_cast<double>(m) * static_cast<double>(n) /
                                                                      static_cast<double>(most))));
  while (CeilDiv(m, g.s) * CeilDiv(n, g.s) > most) ++g.s;
  g.rows = std::max<std::int64_t>(CeilDiv(m, g.s), 1);
  g.columns = std::max<std::int64_t>(CeilDiv(n, g.s), 1);
  return g;
}

void CellsOfBlocks(const Grid& grid, const PictureGeometry& g, std::int64_t row, std::vector<BlockCells>& blocks) {
  // Clears the counts of the previous call, since FillCells passes the same vector for each row of
  // blocks.
  blocks.assign(static_cast<std::size_t>(g.columns), {});
  const auto position = static_cast<std::int64_t>(grid.stride);
  const std::int64_t first = row * g.s, last = std::min<std::int64_t>(grid.m, first + g.s);
  for (std::int64_t column = 0; column * g.s < grid.n; ++column) {
    // The last block may be narrower: 10 columns with s = 4 give widths 4, 4 and 2.
    const std::int64_t width = std::min<std::int64_t>(grid.n, (column + 1) * g.s) - column * g.s;
    blocks[static_cast<std::size_t>(column)].total = (last - first) * width;
  }
  for (std::int64_t i = first; i < last; ++i) {
    const std::uint64_t* words = grid.cells.data() + i * position * static_cast<std::int64_t>(grid.W);
    for (std::int64_t column = 0; column * g.s < grid.n; ++column) {
      blocks[static_cast<std::size_t>(column)].open +=
          OpenIn(words, position, column * g.s, std::min<std::int64_t>(grid.n, (column + 1) * g.s));
    }
  }
}

// Viridis sampled at nine even steps, interpolated linearly between them.
const std::array<Rgb, 9>& ViridisSteps() {
  static constexpr std::array<Rgb, 9> kSteps = {{{68, 1, 84},
                                                 {71, 45, 123},
                                                 {59, 82, 139},
                                                 {44, 114, 142},
                                                 {33, 145, 140},
                                                 {40, 174, 128},
                                                 {94, 201, 98},
                                                 {173, 220, 48},
                                                 {253, 231, 37}}};
  return kSteps;
}

Rgb Viridis(double t) {
  const std::array<Rgb, 9>& kSteps = ViridisSteps();
  const double x = std::clamp(t, 0.0, 1.0) * static_cast<double>(kSteps.size() - 1);
  // Capped at the last but one step so that k + 1 exists: t = 1 gives x = 8, k = 7 and a fraction
  // of 1, the last colour exactly.
  const auto k = std::min(static_cast<std::size_t>(x), kSteps.size() - 2);
  return Mix(kSteps[k], kSteps[k + 1], x - static_cast<double>(k));
}

Rgb HeatBlockColour(std::int32_t count, std::int32_t largest, double blocked) {
  if (blocked >= 1) return kBlockedColour;
  // A negative count marks a block that no slide count applies to; it stays plain even when partly
  // blocked.
  if (count < 0) return kOpenColour;
  // The divisor is at least 1, so a largest count of 0 gives the lowest colour rather than 0 / 0.
  return Mix(Viridis(count / static_cast<double>(std::max(1, largest))), kBlockedColour, kBlockShade * blocked);
}

double TextScale(double width) { return std::max(1.0, width / kReadingWidth); }

double Contrast(Rgb a, Rgb b) {
  auto luminance = [](Rgb c) {
    auto channel = [](std::uint8_t v) {
      const double x = v / 255.0;
      // Undoes the sRGB transfer curve, as luminance is a weighted sum of linear light.
      return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  // Lighter over darker, so the order of the arguments does not matter: equal colours give 1,
  // black and white 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace kordavin::internal
