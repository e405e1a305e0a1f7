// scratch.cpp - see scratch.h.
#include "search/scratch.h"

#include <algorithm>
#include <cstring>

#include "grid.h"

namespace kordavin::internal {
namespace {

constexpr std::size_t kLine = 64;

std::size_t WholeLines(std::size_t bytes) { return (bytes + kLine - 1) / kLine * kLine; }

}  // namespace

LeeScratch::LeeScratch(std::int32_t m, std::int32_t n) {
  const std::size_t cells = static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
  const std::size_t capacity = std::min(kListCapacity, std::max<std::size_t>(cells, 1));
  const std::size_t W = RowWords(n);
  carry_row_words = m >= 2 ? (W + 3) & ~std::size_t{3} : 0;
  // A word may gain cells in both passes of a wave, so up to two notes each;
  // the last entry takes the notes that no longer count.
  const std::size_t notes = std::min<std::size_t>(kListCapacity, 2 * static_cast<std::size_t>(m) * W) + 1;
  const std::size_t carry_bytes = WholeLines(3 * carry_row_words * sizeof(std::uint64_t));
  const std::size_t list_bytes = WholeLines(capacity * sizeof(Position));
  const std::size_t note_bytes = WholeLines(notes * sizeof(WordNote));
  const auto group_words = static_cast<std::size_t>(GroupBitWords(static_cast<std::int64_t>(W)));
  const std::size_t summary_words =
      GroupsOf(static_cast<std::int64_t>(W)) >= kSummaryFrom ? static_cast<std::size_t>(m) * group_words : 0;
  const std::size_t summary_bytes = WholeLines(summary_words * sizeof(std::uint64_t));
  // The pass's group rows and the sink are written on every row of a pass,
  // like the carry rows: on lines of their own.
  const std::size_t pass_bytes = WholeLines((3 * group_words + 1) * sizeof(std::uint64_t));
  block_.reset(static_cast<std::byte*>(::operator new (
      carry_bytes + pass_bytes + 2 * summary_bytes + 2 * list_bytes + 2 * note_bytes, std::align_val_t{kLine})));
  std::byte* p = block_.get();
  std::memset(p, 0, carry_bytes + pass_bytes + 2 * summary_bytes);
  carry = {reinterpret_cast<std::uint64_t*>(p), 3 * carry_row_words};
  p += carry_bytes;
  pass_groups = {reinterpret_cast<std::uint64_t*>(p), 3 * group_words};
  group_sink = pass_groups.data() + 3 * group_words;
  p += pass_bytes;
  groups_front = {reinterpret_cast<std::uint64_t*>(p), summary_words};
  groups_next = {reinterpret_cast<std::uint64_t*>(p + summary_bytes), summary_words};
  p += 2 * summary_bytes;
  c1 = {reinterpret_cast<Position*>(p), capacity};
  c2 = {reinterpret_cast<Position*>(p + list_bytes), capacity};
  p += 2 * list_bytes;
  notes_front = {reinterpret_cast<WordNote*>(p), notes};
  notes_next = {reinterpret_cast<WordNote*>(p + note_bytes), notes};
}

}  // namespace kordavin::internal
