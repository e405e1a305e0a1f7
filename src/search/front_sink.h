// front_sink.h - what a search tells about its fronts, for those that keep
// more than the answer (the route's slide counts, the picture's heat).
#pragma once

#include <cstdint>

namespace kordavin::internal {

// Told each front of a search once it is whole: the cells `bits` of word w
// of the instance's row i are first reached with `count` slides from the
// search's start row (count 0: the start row itself). Fronts come in order
// of their counts; a wave cut short or ending in the answer tells nothing.
class FrontSink {
 public:
  virtual void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) = 0;
  // A hint that Front(.., i, w, ..) follows soon.
  virtual void Prefetch(std::int64_t, std::int64_t) const {}

 protected:
  ~FrontSink() = default;
};

}  // namespace kordavin::internal
