// scratch.cpp - see scratch.h.
#include "search/scratch.h"

#include <algorithm>

#include "grid.h"

namespace kordavin {

LeeScratch::LeeScratch(std::int32_t m, std::int32_t n) {
  const std::size_t cells = static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
  const std::size_t capacity = std::min(kListCapacity, std::max<std::size_t>(cells, 1));
  c1.Allocate(capacity);
  c2.Allocate(capacity);
  const std::size_t W = RowWords(n);
  if (m >= 2) {
    carry_row_words = (W + 3) & ~std::size_t{3};
    carry.assign(3 * carry_row_words, 0);
  }
  // A word may gain cells in both passes of a wave, so up to two notes each;
  // the last entry takes the notes that no longer count.
  const std::size_t notes = std::min<std::size_t>(kListCapacity, 2 * static_cast<std::size_t>(m) * W) + 1;
  notes_front.Allocate(notes);
  notes_next.Allocate(notes);
}

}  // namespace kordavin
