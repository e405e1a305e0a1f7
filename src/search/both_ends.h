// both_ends.h - the search from both ends: beside the first row's search, a
// second one from the stopping places of the last row (open, not '#'),
// meeting in the middle.
//
// Contract: on a grid with m >= 2, given the first row's search
// begun and past its first wave (unanswered, not exhausted), SearchBothEnds
// returns the answer Lee would, with fewer waves where they are wide. The
// last row's search, from its stopping places, runs on `last` (its planes
// over the last rows), on `side` when there is one, else after each wave
// of the first row's on the calling thread.
// Memory: `last` holds the grid's stride of words per word position of its
// rows (on a grid with '#', its own '#' and swept words beside the others),
// its scratch, nothing more. Why the answer is exact: both_ends.cpp.
// Tested by the both-ends engine forms (tests/engine_forms.h): in turn, on
// two threads, over every row and over a few, copying far or one row ahead.
#pragma once

#include <cstdint>
#include <optional>

#include "basics.h"
#include "grid.h"
#include "search/engine.h"
#include "search/scratch.h"
#include "search/side_thread.h"
#include "search/waves.h"

namespace kordavin::internal {

// The planes and scratch of the search from the last row, over the last
// `rows` rows of a grid (2 <= rows <= m); std::bad_alloc when they cannot be
// had. Its open words are copied from the grid as the search reaches them.
struct LastRows {
  LastRows(const Grid& grid, std::int32_t rows);

  std::int32_t rows;
  // `rows` rows of the grid's columns and stride: its '#' words, copied,
  // and the search's swept bits beside the others.
  Grid planes;
  LeeScratch scratch;
};

struct BothEndsResult {
  Answer answer;
  std::optional<Position> meeting;  // where the searches met, if they did
  WaveCounts last_counts;           // the last row's search's waves, restarts included
};

// `last_sink` (may be null) is told the last row's fronts.
BothEndsResult SearchBothEnds(const Grid& grid, Waves& from_first, LastRows& last, SideThread* side,
                              const LeeOptions& options, FrontSink* last_sink = nullptr);

}  // namespace kordavin::internal
