// waves.cpp - the waves' bookkeeping and the step choice. See waves.h.
#include "search/waves.h"

#include <bit>
#include <cassert>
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
      cells_per_word_(options.cells_per_word),
      list_capacity_(static_cast<std::int64_t>(std::min(options.list_capacity, scratch.c1.size()))),
      notes_capacity_(std::min(static_cast<std::int64_t>(options.list_capacity),
                               static_cast<std::int64_t>(scratch.notes_next.size()) - 1)),
      avx2_(!options.portable_passes && HasAvx2()),
      verify_(options.verify_waves),
      start_(start),
      origin_(origin),
      goal_row_(start == StartRow::kFirst ? planes.m - 1 : -1) {
  assert(origin >= 0);
  assert(m_ < 2 || scratch.carry.size() >= 3 * static_cast<std::size_t>(W_));
  assert(start == StartRow::kFirst || hashes_ == nullptr);  // the last row's search: no '#'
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
  return Opening::kWavesToRun;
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

// Wave 0's front is the whole start row, which counts as recorded; from the
// last row, its open cells (there are no '#' cells then).
void Waves::Start() {
  const std::int64_t i = start_ == StartRow::kLast ? m_ - 1 : 0;
  front_size_ = 0;
  for (std::int64_t w = 0; w < W_; ++w) {
    const std::int64_t bits = std::min<std::int64_t>(64, n_ - 64 * w);
    std::uint64_t row = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    if (start_ == StartRow::kLast) row &= OpenWord(i * W_ + w);
    Front(i * W_ + w) = row;
    Seen(i * W_ + w) = row;
    front_size_ += std::popcount(row);
    if (hashes_ != nullptr) {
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

double Waves::NextWaveWork() const {
  return std::min(static_cast<double>(front_size_) * steps_per_cell_, 2 * SpanWords());
}

bool Waves::Wave() {
  ++V_;
  next_lo_ = m_;
  next_hi_ = -1;
  L_ = 0;
  next_listed_ = true;
  next_ = NextWave{scratch_.notes_next.data(), 0, notes_capacity_, 0};
  // Steps per front cell come from the last per-cell wave, drifting back to
  // a short-slide guess while bit rows run, so that a change in the grid is
  // noticed.
  bool per_cell = static_cast<double>(front_size_) * steps_per_cell_ <= cells_per_word_ * SpanWords();
  if (per_cell && !front_listed_) per_cell = ListFront();
  bool found;
  if (per_cell) {
    ++counts_.per_cell;
    next_.noted = notes_capacity_ + 1;  // the list serves instead
    steps_ = 0;
    found = hashes_ != nullptr ? CellStep<true>() : CellStep<false>();
    steps_per_cell_ = std::max(1.0, static_cast<double>(steps_) / std::max(1, K_));
  } else {
    steps_per_cell_ = std::max(kGuessedSteps, 0.9 * steps_per_cell_);
    ++counts_.bit_rows;
    next_listed_ = false;
    found = BitStep();
  }
  if (found) return true;
  Finish(per_cell);
  if (verify_) {
    const std::string broken = BrokenInvariant();
    if (!broken.empty()) throw std::logic_error("after wave " + std::to_string(V_) + ": " + broken);
  }
  return false;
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
      if (broken != nullptr) return std::string(broken) + " at row " + std::to_string(i) + ", word " + std::to_string(w);
      front_cells += std::popcount(front);
    }
  }
  for (std::uint64_t word : scratch_.carry) {
    if (word != 0) return "a carry word is not zero between waves";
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
