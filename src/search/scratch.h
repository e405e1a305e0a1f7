// scratch.h - the search's working memory beyond the grid's own words: the
// position lists of the per-cell step, the word notes of the bit-row step,
// the carry rows of its passes, and the group summaries that let a pass skip
// the words that neither hold the front nor receive its slides.
//
// Contract: LeeScratch(m, n) allocates, in one block, what every wave of a
// wide search on m x n cells needs, so that the waves never allocate
// (std::bad_alloc when it cannot be had). The lists hold at most
// kListCapacity entries (search/engine.h): a front that does not fit takes the bit-row step,
// which needs no list. The carry rows, the pass's group rows and the
// summaries start zero; the lists and notes are written before they are
// read, so their pages cost nothing until used.
// The block starts on a cache line and its carry rows fill whole lines:
// the two searches write their carry rows on every row of a pass, each on
// its own thread, and a line shared with other data would make each pass
// wait on the other thread (docs/design.md has the figure); aligned, the
// AVX2 row's loads never split a line either.
// Memory: two lists of at most kListCapacity positions (8 bytes each) and two
// of at most kListCapacity + 1 notes (16 bytes), about 12 MB on a large grid;
// three carry rows of W words, rounded up to groups of four; and on rows of
// kSummaryFrom groups or more (576 columns), two summaries of a bit per
// group of each row in whole words: 16 bytes a row for each 16384 columns
// or part of them, under 3% of a byte a cell (the most at 576 columns).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "basics.h"
#include "grid.h"
#include "kernels/row.h"
#include "search/engine.h"

namespace kordavin::internal {

// Rows of fewer than kSummaryFrom groups (kernels/row.h) keep no summary:
// a pass takes them whole, which costs at most a few words more than the
// front's own.
inline constexpr std::int64_t kSummaryFrom = 3;

class LeeScratch {
 public:
  LeeScratch() = default;
  LeeScratch(std::int32_t m, std::int32_t n);

  std::span<Position> c1, c2;                   // the front and the next wave, per-cell step
  std::span<WordNote> notes_front, notes_next;  // the words they gained, bit-row step
  // Three rows of slides in flight (vertical, towards higher columns,
  // towards lower columns), carry_row_words each; zero between passes.
  std::span<std::uint64_t> carry;
  std::size_t carry_row_words = 0;
  // A bit per group of each row (GroupBitWords(W) words a row): the groups
  // that hold front words (`groups_front`) and next-wave words
  // (`groups_next`); empty when rows have fewer than kSummaryFrom groups.
  // Zero where the search has not written.
  std::span<std::uint64_t> groups_front, groups_next;
  // Three rows of group bits for a pass (the groups with carries into this
  // row, into the next row, and those to visit), and a word that takes the
  // group bits of the next wave when there is no summary.
  std::span<std::uint64_t> pass_groups;
  std::uint64_t* group_sink = nullptr;

 private:
  struct Free {
    void operator()(std::byte* p) const { ::operator delete (p, std::align_val_t{64}); }
  };
  std::unique_ptr<std::byte[], Free> block_;
};

}  // namespace kordavin::internal
