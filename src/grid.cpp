// grid.cpp - the planes' allocation. See grid.h for the layout.
#include "grid.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "system.h"

namespace kordavin::internal {

void Plane::Allocate(std::size_t count, bool whole_huge_pages) {
  // calloc rather than an aligned allocation: its large blocks are fresh
  // pages, zero without being written, so pages never touched cost nothing.
  constexpr std::size_t kLine = 64, kHugePage = std::size_t{1} << 21;
  std::free(block_);
  words_ = nullptr;
  const std::size_t bytes = count * sizeof(std::uint64_t);
  const std::size_t align = whole_huge_pages ? kHugePage : kLine;
  // With whole huge pages, the words take whole 2 MiB pages of their own,
  // which the advice can then cover: a block's inner pages only would leave
  // a plane of under 4 MiB on small pages.
  const std::size_t span = whole_huge_pages ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
  block_ = std::calloc(span + align, 1);
  if (block_ == nullptr) throw std::bad_alloc();
  const std::size_t skip = (align - reinterpret_cast<std::uintptr_t>(block_) % align) % align;
  words_ = reinterpret_cast<std::uint64_t*>(static_cast<std::byte*>(block_) + skip);
  AdviseHugePages(words_, span);
}

void Grid::AddHashWords(std::int32_t rows_written) {
  assert(rows_written >= 0 && rows_written <= m);
  if (has_hash()) return;
  Plane wider;
  wider.Allocate(kHashSlots * static_cast<std::size_t>(m) * W + kTailWords);
  // Copied a block at a time, each block of the old plane given back once
  // copied (but for the pages it shares with the next), so that the two
  // planes together never hold much more than the wider one: the first '#'
  // may come in the last row of the largest grid.
  constexpr std::size_t kBlock = std::size_t{1} << 16;  // word positions
  const std::size_t positions = static_cast<std::size_t>(rows_written) * W;
  const std::uint64_t* from = cells.data();
  std::uint64_t* to = wider.data();
  for (std::size_t first = 0; first < positions; first += kBlock) {
    const std::size_t last = std::min(positions, first + kBlock);
    for (std::size_t at = first; at < last; ++at) {
      for (std::size_t slot = 0; slot < kSlots; ++slot) to[kHashSlots * at + slot] = from[kSlots * at + slot];
    }
    ReleasePages(cells.data() + kSlots * first, kSlots * sizeof(std::uint64_t) * (last - first));
  }
  cells.swap(wider);
  stride = kHashSlots;
}

Grid CopyOf(const Grid& instance, std::int32_t blocked_below) {
  Grid copy;
  copy.m = instance.m + blocked_below;
  copy.n = instance.n;
  copy.W = instance.W;
  copy.stride = instance.stride;
  copy.cells.Allocate(copy.Words());
  // The rows below stay zero: blocked, and no search word set.
  std::memcpy(copy.cells.data(), instance.cells.data(), instance.Words() * sizeof(std::uint64_t));
  return copy;
}

}  // namespace kordavin::internal
