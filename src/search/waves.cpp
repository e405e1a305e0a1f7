// waves.cpp - the waves' bookkeeping and the step choice. See waves.h.
#include "search/waves.h"

#include <array>
#include <bit>
#include <cassert>
#include <limits>
#include <stdexcept>

#include "simd.h"

namespace kordavin {

Waves::Waves(const Planes& planes, LeeScratch& scratch, const LeeOptions& options, StartRow start,
             std::int64_t origin)
    : m_(planes.m),
      n_(planes.n),
      W_(planes.W),
      cells_(planes.cells),
      hashes_(planes.hashes),
      scratch_(scratch),
      per_cell_bias_(options.per_cell_bias),
      hand_over_after_(options.hand_over_after),
      list_capacity_(static_cast<std::int64_t>(std::min(options.list_capacity, scratch.c1.size()))),
      notes_capacity_(std::min(static_cast<std::int64_t>(options.list_capacity),
                               static_cast<std::int64_t>(scratch.notes_next.size()) - 1)),
      avx2_(!options.portable_passes && HasAvx2()),
      verify_(options.verify_waves),
      start_(start),
      origin_(origin),
      goal_row_(start == StartRow::kFirst ? planes.m - 1 : -1),
      groups_(GroupsOf(planes.W)),
      group_words_(GroupBitWords(planes.W)),
      summary_(groups_ >= kSummaryFrom),
      all_groups_(groups_ >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << groups_) - 1) {
  assert(origin >= 0);
  assert(m_ < 2 || scratch.carry.size() >= 3 * static_cast<std::size_t>(W_));
  assert(!summary_ || scratch.groups_front.size() >= static_cast<std::size_t>(m_ * group_words_));
  assert(scratch.pass_groups.size() >= static_cast<std::size_t>(3 * group_words_));
}

Waves::Opening Waves::Begin() {
  V_ = -1;
  K_ = L_ = 0;
  if (m_ == 0 || n_ == 0) return Opening::kNoSolution;
  if (m_ == 1) {
    V_ = 0;
    return OneRowSolved() ? Opening::kSolved : Opening::kNoSolution;
  }
  Start();
  TellFront();
  return Opening::kWavesToRun;
}

// The front to the sink, kAhead words behind the visit: each word's first
// line is fetched for the sink on the visit, since a front spread over many
// rows costs the sink a cache miss a word.
void Waves::TellFront() const {
  if (sink_ == nullptr) return;
  constexpr std::size_t kAhead = 16;
  struct Word {
    std::int64_t i, w;
    std::uint64_t bits;
  };
  std::array<Word, kAhead> ahead{};
  std::size_t taken = 0;
  const std::int32_t count = V_ + 1;
  FrontSink* const sink = sink_;
  VisitFront(origin_, origin_ + m_ - 1, [&](std::int64_t i, std::int64_t w, std::uint64_t bits) {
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

// One row: every open non-'#' cell is reached in wave 0 by the slide along
// the row from its neighbour, a start; with n = 1 there is no slide at all.
bool Waves::OneRowSolved() const {
  if (n_ < 2) return false;
  for (std::int64_t w = 0; w < W_; ++w) {
    const std::uint64_t h = hashes_ != nullptr ? HashWord(w) : 0;
    if (OpenWord(w) & ~h) return true;
  }
  return false;
}

// Wave 0's front is the whole first row, which counts as recorded; from the
// last row, its stopping places.
void Waves::Start() {
  const std::int64_t i = start_ == StartRow::kLast ? m_ - 1 : 0;
  front_size_ = 0;
  // A search begun again finds the summaries of the one before.
  std::fill(scratch_.groups_front.begin(), scratch_.groups_front.end(), std::uint64_t{0});
  std::fill(scratch_.groups_next.begin(), scratch_.groups_next.end(), std::uint64_t{0});
  if (summary_) {
    for (std::int64_t g = 0; g < groups_; ++g) {
      scratch_.groups_front[static_cast<std::size_t>(i * group_words_ + (g >> 6))] |= std::uint64_t{1} << (g & 63);
    }
  }
  for (std::int64_t w = 0; w < W_; ++w) {
    const std::int64_t bits = std::min<std::int64_t>(64, n_ - 64 * w);
    std::uint64_t row = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    if (start_ == StartRow::kLast) row &= OpenWord(i * W_ + w) & ~(hashes_ != nullptr ? HashWord(i * W_ + w) : 0);
    Front(i * W_ + w) = row;
    Seen(i * W_ + w) = row;
    front_size_ += std::popcount(row);
    if (hashes_ != nullptr && start_ == StartRow::kFirst) {
      for (int axis = kHorizontal; axis < static_cast<int>(kSlots); ++axis) Swept(axis, w) = HashWord(w);
    }
  }
  front_lo_ = front_hi_ = reach_lo_ = reach_hi_ = i;
  front_listed_ = false;
  front_notes_ = 0;  // the row as notes, when they have room
  for (std::int64_t w = 0; w < W_ && front_notes_ <= notes_capacity_; ++w) {
    scratch_.notes_front[static_cast<std::size_t>(front_notes_++)] = {static_cast<std::int32_t>(i),
                                                                       static_cast<std::int32_t>(w), Front(i * W_ + w)};
  }
  if (front_notes_ > notes_capacity_) front_notes_ = kNoNotes;
}

// The front's cells into c1 from the notes of the words the last wave
// gained, when that wave took the bit rows; false when they do not fit. The
// grid itself is not read: a front scattered over many rows would cost a
// cache miss a row.
bool Waves::ListFront() {
  if (front_notes_ == kNoNotes) return false;  // more words than the lists hold
  K_ = 0;
  for (std::int64_t k = 0; k < front_notes_; ++k) {
    const WordNote& note = scratch_.notes_front[static_cast<std::size_t>(k)];
    for (std::uint64_t x = note.bits; x != 0; x &= x - 1) {
      if (K_ == list_capacity_) return false;
      const std::int64_t j = 64 * static_cast<std::int64_t>(note.w) + std::countr_zero(x);
      scratch_.c1[static_cast<std::size_t>(K_++)] = {note.i, static_cast<std::int32_t>(j)};
    }
  }
  front_listed_ = true;
  return true;
}

Waves::Prediction Waves::Predict() const {
  const auto bit_units = static_cast<double>(front_hi_ - front_lo_ + 1 + front_size_);
  const double bit_rows = bit_rate_.Of(bit_units);
  std::int64_t cells = -1;
  if (front_listed_) {
    cells = K_;
  } else if (front_notes_ != kNoNotes) {
    // A note holds a cell at least; the cells are counted only where that
    // leaves the per-cell step a chance (a popcount is a library call on
    // baseline x86-64, and a wide front has many notes), and only up to
    // what the lists hold.
    cells = front_notes_;
    if (cell_rate_.Of(static_cast<double>(cells)) <= per_cell_bias_ * bit_rows) {
      cells = 0;
      for (std::int64_t k = 0; k < front_notes_ && cells <= list_capacity_; ++k) {
        cells += std::popcount(scratch_.notes_front[static_cast<std::size_t>(k)].bits);
      }
    }
  }
  if (cells > list_capacity_) cells = -1;
  return {cells < 0 ? kAlwaysPerCell : cell_rate_.Of(static_cast<double>(cells)), bit_rows, cells, bit_units};
}

double Waves::NextWaveWork() {
  predicted_ = Predict();
  return std::min(predicted_->per_cell, predicted_->bit_rows);
}

bool Waves::Wave() {
  ++V_;
  next_lo_ = m_;
  next_hi_ = -1;
  L_ = 0;
  next_listed_ = true;
  next_ = NextWave{scratch_.notes_next.data(), 0, notes_capacity_, 0,
                   summary_ ? scratch_.groups_next.data() : scratch_.group_sink, summary_ ? group_words_ : 0};
  const Prediction predicted = predicted_ ? *predicted_ : Predict();
  predicted_.reset();
  const bool forced_cells = per_cell_bias_ == kAlwaysPerCell;
  const bool forced_bits = per_cell_bias_ == kAlwaysBitRows;
  bool per_cell = predicted.cells >= 0 && predicted.cells <= list_capacity_ &&
                  (forced_cells || predicted.per_cell <= per_cell_bias_ * predicted.bit_rows);
  if (!forced_cells && !forced_bits) {  // the step not chosen, tried again when due
    if (!per_cell && predicted.cells >= 0 && predicted.cells <= list_capacity_ &&
        kExplore * predicted.per_cell <= cell_idle_) {
      per_cell = true;
    } else if (per_cell && kExplore * predicted.bit_rows <= bit_idle_) {
      per_cell = false;
    }
  }
  if (per_cell && !front_listed_) per_cell = ListFront();
  bool found = false, merged = false, bits = !per_cell;
  std::int64_t start = Ticks();
  if (per_cell) {
    ++counts_.per_cell;
    next_.noted = notes_capacity_ + 1;  // the list serves instead
    const std::int64_t budget = forced_cells ? std::numeric_limits<std::int64_t>::max() / 2
                                             : static_cast<std::int64_t>(per_cell_bias_ * predicted.bit_rows);
    const std::int64_t stop_after = hand_over_after_ > 0 ? hand_over_after_ : K_;
    found = hashes_ != nullptr ? CellStep<true>(start + budget, stop_after) : CellStep<false>(start + budget, stop_after);
    const std::int64_t end = Ticks();
    cell_rate_.Add(static_cast<double>(std::max<std::int64_t>(end - start, 0)), std::max(1, taken_));
    cell_idle_ = 0;
    bit_idle_ += static_cast<double>(end - start);
    start = end;
    merged = taken_ == K_;
    bits = !found && !merged;  // handed over: the rest of the front takes the bit rows
  }
  if (bits && !found) {
    ++counts_.bit_rows;
    next_listed_ = false;
    found = BitStep();
    const auto took = static_cast<double>(std::max<std::int64_t>(Ticks() - start, 0));
    bit_rate_.Add(took, std::max(1.0, predicted.bit_units));
    bit_idle_ = 0;
    cell_idle_ += took;
  }
  if (found) return true;
  Finish(merged);
  if (verify_) {
    const std::string broken = BrokenInvariant();
    if (!broken.empty()) throw std::logic_error("after wave " + std::to_string(V_) + ": " + broken);
  }
  TellFront();
  return false;
}

// The wave left the goal row's gains in its next-wave slot (which is zero
// between waves, so every bit there is one).
std::int64_t Waves::GoalColumn() const {
  assert(goal_row_ >= 0);
  for (std::int64_t w = 0; w < W_; ++w) {
    const std::uint64_t gained = Next(goal_row_ * W_ + w);
    if (gained != 0) return 64 * w + std::countr_zero(gained);
  }
  return -1;
}

bool Waves::RunToEnd() {
  while (!Exhausted()) {
    if (Wave()) return true;
  }
  return false;
}

// The old front joins the recorded cells (a per-cell wave has done that
// already, cell by cell), and the next wave becomes the front.
void Waves::Finish(bool front_merged) {
  if (!front_merged) {
    std::uint64_t* const cells = cells_;
    const std::int64_t W = W_;
    const int front = front_slot_;
    VisitLocalFront<true>(0, m_ - 1, [cells, W, front](std::int64_t i, std::int64_t w, std::uint64_t) {
      std::uint64_t* const word = cells + kSlots * (i * W + w);
      word[kSeen] |= word[front];
      word[front] = 0;
      return false;
    });
  }
  if (summary_) {  // the front's group bits cleared, at the cost of its form
    std::uint64_t* groups = scratch_.groups_front.data();
    const std::int64_t stride = group_words_;
    VisitLocalFront<true>(0, m_ - 1, [groups, stride](std::int64_t i, std::int64_t w, std::uint64_t) {
      groups[i * stride + (w >> 8)] = 0;
      return false;
    });
  }
  std::swap(scratch_.groups_front, scratch_.groups_next);
  std::swap(front_slot_, next_slot_);
  std::swap(scratch_.c1, scratch_.c2);
  std::swap(scratch_.notes_front, scratch_.notes_next);
  K_ = L_;
  front_listed_ = next_listed_;
  front_notes_ = next_.noted <= notes_capacity_ ? next_.noted : kNoNotes;
  front_lo_ = next_lo_;
  front_hi_ = next_hi_;
  if (next_lo_ <= next_hi_) {
    reach_lo_ = std::min(reach_lo_, next_lo_);
    reach_hi_ = std::max(reach_hi_, next_hi_);
  }
  front_size_ = next_.size;
}

std::string Waves::BrokenInvariant() const {
  const std::uint64_t last_word = n_ % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n_ % 64)) - 1;
  const std::int64_t start_row = start_ == StartRow::kLast ? m_ - 1 : 0;
  std::int64_t front_cells = 0;
  for (std::int64_t i = 0; i < m_; ++i) {
    for (std::int64_t w = 0; w < W_; ++w) {
      const std::int64_t at = i * W_ + w;
      const std::uint64_t in_row = w == W_ - 1 ? last_word : ~std::uint64_t{0};
      const std::uint64_t h = hashes_ != nullptr ? HashWord(at) : 0;
      const std::uint64_t front = Front(at), seen = Seen(at);
      const char* broken = nullptr;
      if (Next(at) != 0) broken = "the next wave's slot is not zero";
      else if (front & seen) broken = "a front cell is also in kSeen";
      else if ((front | seen) & ~in_row) broken = "a recorded cell past the last column";
      else if (front & h) broken = "a '#' cell in the front";
      else if (i != start_row && (front & ~OpenWord(at))) broken = "a blocked cell in the front";
      else if (front != 0 && (i < front_lo_ || i > front_hi_)) broken = "a front cell outside its rows";
      else if ((front | (seen & ~h)) != 0 && (i < reach_lo_ || i > reach_hi_)) broken = "a recorded cell outside the reached rows";
      else if (summary_ && front != 0 && !(FrontGroups(i)[w / kGroupWords >> 6] >> (w / kGroupWords & 63) & 1)) {
        broken = "a front word outside the front's groups";
      }
      if (broken != nullptr) return std::string(broken) + " at row " + std::to_string(i) + ", word " + std::to_string(w);
      front_cells += std::popcount(front);
    }
  }
  for (std::uint64_t word : scratch_.carry) {
    if (word != 0) return "a carry word is not zero between waves";
  }
  for (std::uint64_t word : scratch_.pass_groups) {
    if (word != 0) return "a pass's group word is not zero between waves";
  }
  for (std::uint64_t word : scratch_.groups_next) {
    if (word != 0) return "the next wave's summary is not zero between waves";
  }
  if (front_listed_) {
    if (K_ != front_cells) return "the list holds " + std::to_string(K_) + " cells, the front " + std::to_string(front_cells);
    for (std::int32_t s = 0; s < K_; ++s) {
      const Position p = scratch_.c1[static_cast<std::size_t>(s)];
      if (p.i < 0 || p.i >= m_ || p.j < 0 || p.j >= n_ || !(Front(p.i * W_ + (p.j >> 6)) & Grid::BitOf(p.j))) {
        return "the list names a cell out of the front";
      }
    }
  } else if (front_notes_ != kNoNotes) {
    std::int64_t noted = 0;  // words may be noted twice (both passes), their bits apart
    for (std::int64_t k = 0; k < front_notes_; ++k) {
      const WordNote& note = scratch_.notes_front[static_cast<std::size_t>(k)];
      if (note.i < 0 || note.i >= m_ || note.w < 0 || note.w >= W_ || (note.bits & ~Front(note.i * W_ + note.w))) {
        return "a note names cells out of the front";
      }
      noted += std::popcount(note.bits);
    }
    if (noted != front_cells) return "the notes hold " + std::to_string(noted) + " cells, the front " + std::to_string(front_cells);
  }
  return "";
}

}  // namespace kordavin
