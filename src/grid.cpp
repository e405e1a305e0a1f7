// grid.cpp - the planes' allocation. See grid.h for the layout.
#include "grid.h"

#include <cstdint>

#include "system.h"

namespace kordavin {

void Plane::Allocate(std::size_t count) {
  // calloc rather than an aligned allocation: its large blocks are fresh
  // pages, zero without being written, so pages never touched cost nothing.
  constexpr std::size_t kLine = 64;
  std::free(block_);
  words_ = nullptr;
  block_ = std::calloc(count * sizeof(std::uint64_t) + kLine, 1);
  if (block_ == nullptr) throw std::bad_alloc();
  const auto at = (reinterpret_cast<std::uintptr_t>(block_) + kLine - 1) & ~std::uintptr_t{kLine - 1};
  words_ = reinterpret_cast<std::uint64_t*>(at);
  AdviseHugePages(words_, count * sizeof(std::uint64_t));
}

void Grid::AddHashWords() {
  if (has_hash()) return;
  Plane wider;
  wider.Allocate(kHashSlots * static_cast<std::size_t>(m) * W + kTailWords);
  const std::size_t positions = static_cast<std::size_t>(m) * W;
  const std::uint64_t* from = cells.data();
  std::uint64_t* to = wider.data();
  for (std::size_t at = 0; at < positions; ++at) {
    for (std::size_t slot = 0; slot < kSlots; ++slot) to[kHashSlots * at + slot] = from[kSlots * at + slot];
  }
  cells.swap(wider);
  stride = kHashSlots;
}

}  // namespace kordavin
