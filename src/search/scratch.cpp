// scratch.cpp - see scratch.h.
#include "search/scratch.h"

#include <algorithm>
#include <cstring>

#include "grid.h"

namespace kordavin {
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
  block_.reset(static_cast<std::byte*>(
      ::operator new(carry_bytes + 2 * list_bytes + 2 * note_bytes, std::align_val_t{kLine})));
  std::byte* p = block_.get();
  std::memset(p, 0, carry_bytes);
  carry = {reinterpret_cast<std::uint64_t*>(p), 3 * carry_row_words};
  p += carry_bytes;
  c1 = {reinterpret_cast<Position*>(p), capacity};
  c2 = {reinterpret_cast<Position*>(p + list_bytes), capacity};
  p += 2 * list_bytes;
  notes_front = {reinterpret_cast<WordNote*>(p), notes};
  notes_next = {reinterpret_cast<WordNote*>(p + note_bytes), notes};
}

}  // namespace kordavin
