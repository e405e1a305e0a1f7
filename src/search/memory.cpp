// memory.cpp - see memory.h.
#include "search/memory.h"

#include <new>

namespace kordavin::internal {

// The wide engine's second search starts from kBothEndsFrom padded cells:
// every narrow grid lies below, so taking the narrow engine never gives up
// a second thread.
static_assert(kNarrowRows * 64 < kBothEndsFrom);

SearchMemory::SearchMemory(std::int32_t m, std::int32_t n, const LeeOptions& options)
    : m_(m), n_(n), narrow_(TakesNarrow(m, n, options)) {
  if (narrow_) {
    narrow_rows_ = NarrowMemory(m);
  } else {
    scratch_ = LeeScratch(m, n);
  }
}

SearchMemory SearchMemory::For(const std::string& file, std::int32_t m, std::int32_t n, const LeeOptions& options) {
  try {
    return SearchMemory(m, n, options);
  } catch (const std::bad_alloc&) {
    throw DoesNotFit(file, m, n);
  }
}

}  // namespace kordavin::internal
