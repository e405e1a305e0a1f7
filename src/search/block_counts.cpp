// block_counts.cpp - see block_counts.h.
#include "search/block_counts.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "grid.h"

namespace kordavin::internal {
BlockCounts::BlockCounts(std::int64_t m, std::int64_t n, std::int64_t s, std::int32_t* counts)
    : s_(s),
      rows_(std::max<std::int64_t>(CeilDiv(m, s), 1)),
      columns_(std::max<std::int64_t>(CeilDiv(n, s), 1)),
      counts_(counts) {
  assert(s >= 1);
}

BlockCounts::BlockCounts(std::int64_t m, std::int64_t n, std::int64_t s) : BlockCounts(m, n, s, nullptr) {
  own_.assign(static_cast<std::size_t>(rows_ * columns_), -1);
  counts_ = own_.data();
}

void BlockCounts::Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) {
  largest_ = std::max(largest_, count);
  std::int32_t* row = counts_ + i / s_ * columns_;
  if (s_ == 1) {
    row += 64 * w;
    // A cell outside the first row is in one front at most (a search
    // records a cell once); one of the first row, a start, may come again.
    if (i == 0) {
      for (std::uint64_t x = bits; x != 0; x &= x - 1) {
        std::int32_t& at = row[std::countr_zero(x)];
        if (at < 0) at = count;
      }
      return;
    }
    // A dense word (16 bits or more) inside the row: all 64 cells by a
    // select with no branch on the bits; else its bits one by one.
    if (MoreBitsThan(bits, 15) && 64 * (w + 1) <= columns_) {
      for (int b = 0; b < 64; ++b) row[b] = (bits >> b & 1) != 0 ? count : row[b];
      return;
    }
    for (std::uint64_t x = bits; x != 0; x &= x - 1) row[std::countr_zero(x)] = count;
    return;
  }
  // Within a word, one bit a block is looked at.
  for (std::uint64_t x = bits; x != 0;) {
    const std::int64_t j = 64 * w + std::countr_zero(x);
    const std::int64_t block = j / s_;
    if (row[block] < 0) row[block] = count;
    const std::int64_t past = (block + 1) * s_ - 64 * w;  // the block's end, in bits of the word
    x &= ~LowBits(past);                                  // past > 0; nothing of x is left where past >= 64
  }
}

void BlockCounts::Prefetch(std::int64_t i, std::int64_t w) const {
  if (s_ == 1) __builtin_prefetch(counts_ + i * columns_ + 64 * w, 1);
}

void BlockCounts::Goal(std::int32_t count, Position cell) {
  std::int32_t& at = counts_[cell.i / s_ * columns_ + cell.j / s_];
  if (at < 0) at = count;
}

}  // namespace kordavin::internal
