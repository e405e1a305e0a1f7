// block_counts.h - each block of s x s cells' least slide count, kept from
// a search's fronts (search/front_sink.h): at s = 1 every cell's count (the
// count map, search/count_map.h), above it the blocks of a picture or a
// page (draw/).
//
// Contract: made for an m x n grid in blocks of s x s cells (rows() x
// columns() of them, the last ones cut by the grid's edge), in memory of
// its own (every count -1) or in the caller's, which the caller fills
// first. Front(count, i, w, bits) gives each block that holds one of the
// cells the count, unless it holds one already: fronts come in order of
// their counts, so each block keeps its least. Goal tells the cell that
// the search's last wave reached its goal on, which no front tells; its
// block takes the count where it has none. largest() is the largest count
// of a front told (a goal's is not).
// Cost: per word of a front, its cells at s = 1 (all 64 by a select with
// no branch, where the word is dense), one step per block it meets above.
// Memory: 4 bytes a block, where the memory is its own.
// Tested through the count map (tests/count_map_test.cpp) and the picture
// and page tests (tests/picture_test.cpp, tests/browser/).
#pragma once

#include <cstdint>
#include <vector>

#include "basics.h"
#include "search/front_sink.h"

namespace kordavin::internal {

class BlockCounts final : public FrontSink {
 public:
  // Memory of its own; std::bad_alloc where it cannot be had.
  BlockCounts(std::int64_t m, std::int64_t n, std::int64_t s);
  // The caller's: rows() x columns() counts at `counts`.
  BlockCounts(std::int64_t m, std::int64_t n, std::int64_t s, std::int32_t* counts);
  // Not copied: the counts may be its own, which a copy would still point
  // into. A move keeps the memory where it is.
  BlockCounts(const BlockCounts&) = delete;
  BlockCounts& operator=(const BlockCounts&) = delete;
  BlockCounts(BlockCounts&&) = default;
  BlockCounts& operator=(BlockCounts&&) = default;

  void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) override;
  void Prefetch(std::int64_t i, std::int64_t w) const override;
  void Goal(std::int32_t count, Position cell);

  // The block's least count, or -1 where no cell of it was told.
  std::int32_t At(std::int64_t row, std::int64_t column) const { return counts_[row * columns_ + column]; }
  std::int32_t largest() const { return largest_; }
  std::int64_t rows() const { return rows_; }
  std::int64_t columns() const { return columns_; }

 private:
  std::int64_t s_, rows_, columns_;
  std::vector<std::int32_t> own_;
  std::int32_t* counts_;
  std::int32_t largest_ = 0;
};

}  // namespace kordavin::internal
