// both_ends.cpp - the search from both ends. See both_ends.h.
//
// Why it is exact. A slide from stopping place x to stopping place y (open
// cells, not '#') can be taken back from y to x: the cells between are the
// same open cells. So the search from the last row's stopping places
// records, wave by wave, the stopping places within 1, 2, ... slides of
// them, as the first row's search does from the first row. Only a start may
// be blocked or '#', and it never ends a slide; every cell either search
// records after its start is a stopping place, and the checks below compare
// only fronts (stopping places) with recorded cells, so the swept bits that
// '#' cells keep in kSeen never meet. The first row's search runs its first
// wave alone; after that each round runs a wave of the first row's search
// and, while those are large, a wave of the last row's, and every wave of
// either is checked, the first row's first, for a cell of its new front that
// the other has recorded. Say the first such check follows the first row's
// wave that records the cells a slides from the first row (a >= 2, as the
// first wave runs alone), the last row's search having recorded those within
// b slides of the last row: a sequence of a + b slides exists. None of
// L < a + b does: its cell after a - 1 slides (L >= a - 1, or the first
// row's search would have reached the last row in an earlier wave) is a
// stopping place within a - 1 slides of the first row and b of the last,
// and the check of whichever search recorded it later would have stopped. Likewise
// after a wave of the last row's search, with b + 1. The answer is L - 1,
// and waves count from 0.
//
// Why it may hold only the last h rows. Its waves are those of the whole
// grid until one of its slides would cross into row m - h - 1: that slide
// walks over an open cell of row m - h first, which it gains or, a '#'
// cell, walks on over (a recorded cell there was gained in an earlier
// wave). So it stops at the first slide that walks onto row m - h
// (Waves::SetEdgeRow), its last wave unfinished and unused, and the first
// row's search goes on alone, exact by itself. The same holds for the rows it has
// copied so far, which grow ahead of it: at a gain in the first of them, it
// starts again with all h rows copied.
#include "search/both_ends.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <optional>

namespace kordavin::internal {

LastRows::LastRows(const Grid& grid, std::int32_t last_rows) : rows(last_rows), scratch(last_rows, grid.n) {
  assert(rows >= 2 && rows <= grid.m);
  planes.Allocate(rows, grid.n, grid.stride);
}

namespace {

// What a search's new front is checked against: the cells the other search
// recorded before its own front, or those and its front.
enum class Recorded { kBeforeFront, kWithFront };

// Whether some cell of the front of `one` has been recorded by `other`;
// if so, `met` is set to one. Most rounds end at the first test (the rows
// do not overlap), so nothing is built on the stack before it.
bool FrontMeets(const WaveState& one, const WaveState& other, Recorded recorded, std::optional<Position>& met) {
  const std::int64_t lo = std::max(one.FrontLo(), other.ReachLo());
  const std::int64_t hi = std::min(one.FrontHi(), other.ReachHi());
  if (lo > hi) return false;
  return one.VisitFront(lo, hi, [&](std::int64_t i, std::int64_t w, std::uint64_t bits) {
    const std::uint64_t both =
        bits & (recorded == Recorded::kWithFront ? other.RecordedWord(i, w) : other.SeenWord(i, w));
    if (both == 0) return false;
    met = Position{static_cast<std::int32_t>(i), static_cast<std::int32_t>(64 * w + std::countr_zero(both))};
    return true;
  });
}

class BothEnds {
 public:
  BothEnds(const Grid& grid, Waves& from_first, LastRows& last, SideThread* side, const LeeOptions& options,
           FrontSink* last_sink)
      : grid_(grid),
        from_first_(from_first),
        last_(last),
        side_(side),
        options_(options),
        last_sink_(last_sink),
        origin_(grid.m - last.rows),
        ahead_(options.copy_ahead) {
    assert(ahead_ >= 1);
    // The last row and the rows that the first waves reach, copied at once.
    CopyFrom(std::max<std::int64_t>(last_.rows - 1 - ahead_, 0));
    StartLast();
  }

  Answer Run() {
    if (from_last_->Exhausted()) return {false, from_first_.V()};  // no stopping place in the last row
    for (;;) {
      // Here no wave of the last row's search is under way: what the hook
      // throws leaves nothing on the side thread.
      if (options_.between_waves != nullptr) options_.between_waves->Check();
      // A wave of each while the first row's waves are large, side by side
      // on the side thread; else the first row's alone. On small waves, as
      // in a maze, the last row's cost about as much as the first row's, and
      // walk branches that those would not, so that a wave of each costs
      // more than it saves (docs/design.md). The last row's own first waves,
      // a row or two, are small whatever follows.
      const Prediction predicted = from_first_.Predict();
      const bool both = predicted.Work() >= options_.parallel_work;
      const bool apart = both && side_ != nullptr;
      bool last_cut = false;
      auto last_wave = [this, &last_cut] {
        CopyAhead();
        last_cut = from_last_->Wave();
      };
      if (apart) side_->Post(last_wave);
      // Alone, the first row's waves run on while they are tiny and their
      // fronts keep out of the rows that the last row's search has reached,
      // where no check below could find a meeting.
      const bool found =
          both ? from_first_.Wave(predicted)
               : from_first_.WavesWhileTiny(predicted, from_last_->state().ReachLo(), from_last_->state().ReachHi());
      if (apart) {
        // Run here if the side thread has not started it: the two searches are
        // then in turn on one thread, which is exact as well. After a
        // found answer the last row's wave is not needed.
        side_->Finish(!found);
      } else if (both && !found) {
        last_wave();
      }
      if (found) return {true, from_first_.V()};
      // As if the first row's wave ran first: its new front against what the
      // last row's search had recorded before its wave (kSeen, or kSeen and
      // the front when that ran no wave or stopped its wave unfinished);
      // then the last row's new front against all that the first row's has
      // recorded.
      if (FrontMeets(from_first_.state(), from_last_->state(),
                     !both || last_cut ? Recorded::kWithFront : Recorded::kBeforeFront, meeting_)) {
        return {true, from_first_.V() + from_last_->V() + (both ? 0 : 1)};
      }
      // The last row's wave reached the first row it holds: some of its
      // slides may have been cut short there, so its new front may be wrong.
      // With rows left to copy, it starts again on all of its rows; else the
      // first row's search goes on alone, exact as ever.
      if (last_cut && copied_ == 0) return {from_first_.RunToEnd(), from_first_.V()};
      if (last_cut) {
        RestartLast();
        continue;
      }
      if (both && FrontMeets(from_last_->state(), from_first_.state(), Recorded::kWithFront, meeting_)) {
        return {true, from_first_.V() + from_last_->V() + 1};
      }
      if (from_first_.Exhausted() || from_last_->Exhausted()) return {false, from_first_.V()};
    }
  }

  // Where the searches met, when they did.
  const std::optional<Position>& meeting() const { return meeting_; }

  // Waves of the last row's search, all its starts included.
  WaveCounts LastCounts() const {
    WaveCounts counts = counts_;
    return counts += from_last_->counts();
  }

 private:
  // The last rows' open and '#' words of rows [row, copied_) from the grid.
  // They are copied as the search needs them, a margin ahead of the rows it
  // has reached, so that its pages are touched by the thread that runs its
  // waves (mostly the side thread) and only as far as it goes. Only the
  // instance's words are read, which the first row's search never writes.
  void CopyFrom(std::int64_t row) {
    const auto S = static_cast<std::int64_t>(last_.planes.stride), W = static_cast<std::int64_t>(last_.planes.W);
    const std::int64_t first = S * (origin_ + row) * W, into = S * row * W;
    const std::int64_t positions = (copied_ - row) * W;
    const std::uint64_t* from = grid_.cells.data() + first;
    std::uint64_t* to = last_.planes.cells.data() + into;
    for (std::int64_t at = 0; at < positions; ++at) to[S * at + kOpen] = from[S * at + kOpen];
    if (S == kHashSlots) {
      for (std::int64_t at = 0; at < positions; ++at) to[S * at + kSlots + kHash] = from[S * at + kSlots + kHash];
    }
    copied_ = row;
  }

  void StartLast() {
    from_last_.emplace(Planes::Of(last_.planes), last_.scratch, options_, StartRow::kLast, origin_);
    // A restarted search tells its sink the same counts again: its waves
    // before a cut were the whole grid's.
    from_last_->SetFrontSink(last_sink_);
    from_last_->Begin();
  }

  // Before each wave of the last row's search: the copy a margin ahead of
  // the rows it has reached, and its first row as the goal (a gain there
  // means a slide may have been cut short).
  void CopyAhead() {
    const std::int64_t want = std::max<std::int64_t>(from_last_->state().ReachLo() - origin_ - ahead_, 0);
    if (want < copied_) CopyFrom(std::max<std::int64_t>(std::min(want, copied_ - ahead_), 0));
    from_last_->SetEdgeRow(copied_ > 0 ? copied_ : origin_ > 0 ? 0 : -1);
  }

  // All rows copied, its search words cleared where it went, and its search
  // begun again.
  void RestartLast() {
    const std::int64_t went = copied_;
    CopyFrom(0);
    const Grid& planes = last_.planes;
    const auto S = static_cast<std::int64_t>(planes.stride), W = static_cast<std::int64_t>(planes.W);
    for (std::int64_t at = went * W; at < last_.rows * W; ++at) {
      std::uint64_t* position = planes.cells.data() + S * at;
      position[kSeen] = position[kWaveA] = position[kWaveB] = 0;
      if (planes.has_hash()) {
        for (const int axis : {kHorizontal, kAntiDiagonal, kDiagonal}) WaveState::SweptIn(position, axis) = 0;
      }
    }
    counts_ += from_last_->counts();
    StartLast();
  }

  const Grid& grid_;
  Waves& from_first_;
  LastRows& last_;
  SideThread* const side_;
  const LeeOptions& options_;
  FrontSink* const last_sink_;
  const std::int64_t origin_;  // the grid's row of the last rows' row 0
  const std::int64_t ahead_;
  std::int64_t copied_ = last_.rows;  // rows [copied_, rows) hold their open words
  std::optional<Waves> from_last_;
  std::optional<Position> meeting_;
  WaveCounts counts_;  // of the last row's searches before a restart
};

}  // namespace

BothEndsResult SearchBothEnds(const Grid& grid, Waves& from_first, LastRows& last, SideThread* side,
                              const LeeOptions& options, FrontSink* last_sink) {
  assert(grid.m >= 2 && from_first.V() == 0 && !from_first.Exhausted());
  BothEnds search(grid, from_first, last, side, options, last_sink);
  const Answer answer = search.Run();
  return {answer, search.meeting(), search.LastCounts()};
}

}  // namespace kordavin::internal
