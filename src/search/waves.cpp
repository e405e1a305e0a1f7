// waves.cpp - one search's waves: each wave's step, and the fronts told.
// See waves.h.
#include "search/waves.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

#include "search/bit_step.h"
#include "search/cell_step.h"

namespace kordavin::internal {

Waves::Waves(const Planes& planes, LeeScratch& scratch, const LeeOptions& options, StartRow start, std::int64_t origin)
    : state_(planes, scratch, options, start, origin),
      choice_(options),
      kernels_(ActiveKernels()),
      hand_over_after_(options.hand_over_after),
      tiny_front_(options.hand_over_after > 0 ? std::min(options.tiny_front, options.hand_over_after)
                                              : options.tiny_front),
      verify_(options.verify_waves),
      between_waves_(start == StartRow::kFirst ? options.between_waves : nullptr) {}

Waves::Opening Waves::Begin() {
  const Opening opening = state_.Begin();
  if (opening == Opening::kWavesToRun && sink_ != nullptr) TellFront();
  return opening;
}

bool Waves::Wave(const Prediction& predicted) {
  WaveState& s = state_;
  s.StartWave();
  const StepChoice::Plan plan = choice_.Choose(predicted);
  const bool per_cell = plan.per_cell && (s.front_listed || s.ListFront());
  bool found = false, merged = false;
  if (per_cell) {
    ++counts_.per_cell;
    s.next.noted = s.notes_capacity + 1;  // the list serves instead
    const CellStepEnd end = CellStep(s, plan.budget, hand_over_after_ > 0 ? hand_over_after_ : s.K);
    choice_.PerCellRan(end.taken, end.walked);
    found = end.found;
    merged = end.taken == s.K;
  }
  if (!found && !merged) {  // the bit rows' wave, or the rest of a per-cell wave handed over
    ++counts_.bit_rows;
    s.next_listed = false;
    const BitStepEnd end = BitStep(s, kernels_);
    // Wave 0's front is the start row, whose slides run as far as the grid
    // lets them: its work per unit of front says little about later fronts.
    if (s.V > 0) choice_.BitRowsRan(end.rows, end.groups, predicted.bit_units);
    found = end.found;
  }
  if (found) return true;
  if (merged) {
    s.FinishListed();
  } else {
    s.Finish();
  }
  Whole();
  return false;
}

void Waves::Whole() {
  if (verify_) {
    const std::string broken = state_.BrokenInvariant();
    if (!broken.empty()) throw std::logic_error("after wave " + std::to_string(state_.V) + ": " + broken);
  }
  if (sink_ != nullptr) TellFront();
}

bool Waves::WavesWhileTiny(const Prediction& predicted, std::int64_t avoid_lo, std::int64_t avoid_hi) {
  WaveState& s = state_;
  if (predicted.cells < 1 || predicted.cells > tiny_front_ || !choice_.Choose(predicted).per_cell ||
      !(s.front_listed || s.ListFront())) {
    return Wave(predicted);
  }
  // Between waves, only what is asked for: the state checked, the sink
  // told, the hook asked; else the run goes on within the step.
  const bool each_wave = verify_ || sink_ != nullptr || between_waves_ != nullptr;
  const TinyBounds bounds{tiny_front_, kTinyWalk, avoid_lo - s.origin, avoid_hi - s.origin,
                          each_wave ? 1 : std::numeric_limits<std::int64_t>::max()};
  // The choice learns the run as one wave of all its cells, once it ends.
  std::int64_t taken = 0, walked = 0;
  bool found = false;
  for (;;) {
    const TinyWavesEnd end = TinyWaves(s, bounds);
    counts_.per_cell += end.waves;
    taken += end.taken;
    walked += end.walked;
    if ((found = end.found)) break;
    Whole();
    if (!end.tiny) break;
    if (between_waves_ != nullptr) between_waves_->Check();
  }
  choice_.PerCellRan(taken, walked);
  return found;
}

bool Waves::RunToEnd() {
  while (!Exhausted()) {
    if (between_waves_ != nullptr) between_waves_->Check();
    if (WavesWhileTiny(Predict(), 1, 0)) return true;
  }
  return false;
}

// The front to the sink, kAhead words behind the visit: each word's first
// line is fetched for the sink on the visit, since a front spread over many
// rows costs the sink a cache miss a word.
void Waves::TellFront() const {
  constexpr std::size_t kAhead = 16;
  struct Word {
    std::int64_t i, w;
    std::uint64_t bits;
  };
  std::array<Word, kAhead> ahead{};
  std::size_t taken = 0;
  const std::int32_t count = state_.V + 1;
  FrontSink* const sink = sink_;
  state_.VisitFront(state_.origin, state_.origin + state_.m - 1,
                    [&](std::int64_t i, std::int64_t w, std::uint64_t bits) {
                      Word& slot = ahead[taken++ % kAhead];
                      if (taken > kAhead) sink->Front(count, slot.i, slot.w, slot.bits);
                      slot = {i, w, bits};
                      sink->Prefetch(i, w);
                      return false;
                    });
  for (std::size_t k = taken > kAhead ? taken - kAhead : 0; k < taken; ++k) {
    const Word& word = ahead[k % kAhead];
    sink->Front(count, word.i, word.w, word.bits);
  }
}

}  // namespace kordavin::internal
