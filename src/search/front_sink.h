// front_sink.h - what a search tells about its fronts, for those that keep
// more than the answer (the route's slide counts, the picture's heat), and
// the one fan-out that tells several of them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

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

// The fronts told to up to three sinks in the order given, the null ones
// left out; the hint goes to the first, which should be the one that
// keeps planes to fetch (the route's slide counts).
class FrontFan final : public FrontSink {
 public:
  FrontFan(std::initializer_list<FrontSink*> sinks) {
    for (FrontSink* sink : sinks) {
      if (sink != nullptr && count_ < static_cast<int>(sinks_.size()))
        sinks_[static_cast<std::size_t>(count_++)] = sink;
    }
  }
  FrontFan(const FrontFan&) = delete;
  FrontFan& operator=(const FrontFan&) = delete;
  // The one sink to give a search: none, the only one, or the fan.
  FrontSink* sink() { return count_ == 0 ? nullptr : count_ == 1 ? sinks_[0] : this; }
  void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) override {
    for (int k = 0; k < count_; ++k) sinks_[static_cast<std::size_t>(k)]->Front(count, i, w, bits);
  }
  void Prefetch(std::int64_t i, std::int64_t w) const override {
    if (count_ > 0) sinks_[0]->Prefetch(i, w);
  }

 private:
  std::array<FrontSink*, 3> sinks_{};
  int count_ = 0;
};

}  // namespace kordavin::internal
