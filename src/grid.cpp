// grid.cpp - the planes' allocation. See grid.h for the layout.
#include "grid.h"

#include "system.h"

namespace kordavin {

void Plane::Allocate(std::size_t count) {
  std::free(words_);
  words_ = static_cast<std::uint64_t*>(std::calloc(count == 0 ? 1 : count, sizeof(std::uint64_t)));
  if (words_ == nullptr) throw std::bad_alloc();
  AdviseHugePages(words_, count * sizeof(std::uint64_t));
}

}  // namespace kordavin
