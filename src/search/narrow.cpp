// narrow.cpp - the narrow grids' search. See narrow.h for the contract.
#include "search/narrow.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>

#include "kernels/fills.h"

namespace kordavin::internal {
namespace {

// The headings a pass carries; the row's own two are not carried.
enum Heading : int { kDown, kDownRight, kDownLeft, kUp, kUpRight, kUpLeft, kHeadings };

// One row's state beside its front; bit j is column j ("right" is towards
// higher columns, a shift left). One cache line.
struct alignas(64) Row {
  std::uint64_t taken;  // never gained again: recorded or '#' (the last row: '#' only)
  std::uint64_t next;   // gained in the running wave: the next front
  // Open cells that no slide of the heading has entered yet: where a slide
  // of that heading may still be carried.
  std::uint64_t pass[kHeadings];
};

// A set of rows as bits, with the lowest and highest row it may hold, so
// that a wave's walks over it cost the span it covers, not the grid's rows.
class RowSet {
 public:
  static constexpr std::int64_t kNone = -1;

  // Over the zero words of m rows, which it does not own.
  RowSet(std::uint64_t* words, std::int64_t m) : words_(words), lo_(m), hi_(-1), m_(m) {}

  bool empty() const { return hi_ < lo_; }
  // Adds the rows 64 w + b for the bits b of `bits`.
  void Add(std::int64_t w, std::uint64_t bits) {
    words_[w] |= bits;
    lo_ = std::min(lo_, 64 * w + std::countr_zero(bits));
    hi_ = std::max(hi_, 64 * w + 63 - std::countl_zero(bits));
  }
  // The lowest row >= i in the set, or kNone.
  std::int64_t From(std::int64_t i) const {
    if (i > hi_) return kNone;
    i = std::max(i, lo_);
    std::size_t w = static_cast<std::size_t>(i >> 6);
    std::uint64_t x = words_[w] & (~std::uint64_t{0} << (i & 63));
    while (x == 0) x = words_[++w];  // hi_ is in the set: the walk ends there
    return static_cast<std::int64_t>(w) * 64 + std::countr_zero(x);
  }
  // The highest row <= i in the set, or kNone.
  std::int64_t To(std::int64_t i) const {
    if (i < lo_) return kNone;
    i = std::min(i, hi_);
    std::size_t w = static_cast<std::size_t>(i >> 6);
    std::uint64_t x = words_[w] & (~std::uint64_t{0} >> (63 - (i & 63)));
    while (x == 0) x = words_[--w];  // lo_ is in the set
    return static_cast<std::int64_t>(w) * 64 + 63 - std::countl_zero(x);
  }
  // Calls visit(i) for each row in ascending order.
  template <class Visit>
  void ForEach(Visit visit) const {
    if (empty()) return;
    for (std::size_t w = static_cast<std::size_t>(lo_ >> 6); w <= static_cast<std::size_t>(hi_ >> 6); ++w) {
      for (std::uint64_t x = words_[w]; x != 0; x &= x - 1) {
        visit(static_cast<std::int64_t>(w) * 64 + std::countr_zero(x));
      }
    }
  }
  // Empties the set, calling visit(i) for each row it held, ascending.
  template <class Visit>
  void Drain(Visit visit) {
    if (empty()) return;
    for (std::size_t w = static_cast<std::size_t>(lo_ >> 6); w <= static_cast<std::size_t>(hi_ >> 6); ++w) {
      for (std::uint64_t x = std::exchange(words_[w], 0); x != 0; x &= x - 1) {
        visit(static_cast<std::int64_t>(w) * 64 + std::countr_zero(x));
      }
    }
    lo_ = m_;
    hi_ = -1;
  }

 private:
  std::uint64_t* words_;
  std::int64_t lo_, hi_, m_;
};

// Rows added to a set as a pass meets them, gathered a word of the set at
// a time: a pass adds a row at nearly every step, and adding each to the
// set's memory would chain every step to the one before.
class Marks {
 public:
  explicit Marks(RowSet& set) : set_(set) {}
  Marks(const Marks&) = delete;
  Marks& operator=(const Marks&) = delete;
  ~Marks() { Flush(); }
  // Adds row i when `add`.
  void Add(std::int64_t i, bool add) {
    if ((i >> 6) != word_) {
      Flush();
      word_ = i >> 6;
    }
    bits_ |= std::uint64_t{add} << (i & 63);
  }

 private:
  void Flush() {
    if (bits_ != 0) set_.Add(word_, bits_);
    bits_ = 0;
  }
  RowSet& set_;
  std::int64_t word_ = -1;
  std::uint64_t bits_ = 0;
};

// The memory's layout: a Row a row, then the fronts, a word a row, then
// the two row sets' words.
std::size_t SetWords(std::int64_t m) { return (static_cast<std::size_t>(m) + 63) / 64; }
std::size_t MemoryWords(std::int64_t m) {
  return static_cast<std::size_t>(m) * (sizeof(Row) / sizeof(std::uint64_t) + 1) + 2 * SetWords(m);
}

class Search {
 public:
  Search(const Grid& grid, Plane& memory, FrontSink* sink)
      : m_(grid.m),
        open_(grid.cells.data() + kOpen),
        stride_(grid.stride),
        rows_(reinterpret_cast<Row*>(memory.data())),
        fronts_(memory.data() + static_cast<std::size_t>(m_) * sizeof(Row) / sizeof(std::uint64_t)),
        front_(fronts_ + m_, m_),
        next_(fronts_ + m_ + SetWords(m_), m_),
        sink_(sink) {
    const std::uint64_t* hash = grid.hash_words();
    for (std::int64_t i = 0; i < m_; ++i) {
      Row& row = At(i);
      row.taken = hash != nullptr ? hash[static_cast<std::size_t>(i) * stride_ + kHash] : 0;
      row.next = 0;
      std::fill(std::begin(row.pass), std::end(row.pass), Open(i));
    }
    // Every cell of the first row is a start and counts as recorded; but
    // on one row, the first row is the last, whose cells end the search.
    fronts_[0] = LowBits(grid.n);
    if (m_ > 1) At(0).taken = ~std::uint64_t{0};
    front_.Add(0, 1);
    if (sink_ != nullptr) sink_->Front(0, 0, 0, fronts_[0]);
  }

  LeeResult Run() {
    LeeResult result;
    for (std::int32_t V = 0;; ++V) {
      ++result.counts.bit_rows;
      if (Along() || Pass<1>() || Pass<-1>()) {
        result.answer = {true, V};
        result.goal = Position{static_cast<std::int32_t>(m_ - 1), static_cast<std::int32_t>(goal_)};
        return result;
      }
      // The gains become the front.
      front_.Drain([&](std::int64_t i) { fronts_[i] = 0; });
      std::swap(front_, next_);
      front_.ForEach([&](std::int64_t i) { fronts_[i] = std::exchange(At(i).next, 0); });
      if (front_.empty()) {
        result.answer = {false, V};
        return result;
      }
      if (sink_ != nullptr) {
        front_.ForEach([&](std::int64_t i) { sink_->Front(V + 1, i, 0, fronts_[i]); });
      }
    }
  }

 private:
  Row& At(std::int64_t i) { return rows_[i]; }
  std::uint64_t Open(std::int64_t i) const { return open_[static_cast<std::size_t>(i) * stride_]; }

  // Row i's cells that the wave's slides entered: those not taken are
  // gained, without a branch on whether any is (on random cells, nearly
  // every other row would mispredict it).
  void Gain(std::int64_t i, std::uint64_t cells, Marks& marks) {
    Row& row = At(i);
    const std::uint64_t gained = cells & ~row.taken;
    row.taken |= gained;
    row.next |= gained;
    marks.Add(i, gained != 0);
  }
  // Whether the last row gained a cell (its first in goal_): the search
  // ends. Asked after each part of a wave; the last row's gains are never
  // a front.
  bool Reached() {
    const std::uint64_t gained = At(m_ - 1).next;
    goal_ = std::countr_zero(gained);
    return gained != 0;
  }

  // The front's slides along its rows.
  bool Along() {
    Marks marks(next_);
    front_.ForEach([&](std::int64_t i) {
      const std::uint64_t from = fronts_[i], open = Open(i);
      // The cells first entered on either side, and the runs beyond them.
      Gain(i, FillUp((from << 1) & open, open) | FillDown((from >> 1) & open, open), marks);
    });
    return Reached();
  }

  // The slides towards higher rows (kStep 1) or lower rows (kStep -1),
  // carried row by row: into row i + kStep from row i's front and from what
  // row i's slides carry on.
  template <int kStep>
  bool Pass() {
    constexpr int kStraight = kStep > 0 ? kDown : kUp, kRight = kStraight + 1, kLeft = kStraight + 2;
    static_assert(kRight == (kStep > 0 ? kDownRight : kUpRight) && kLeft == (kStep > 0 ? kDownLeft : kUpLeft));
    // The next row from i on, in the pass's order, that holds front.
    const auto front_from = [this](std::int64_t i) { return kStep > 0 ? front_.From(i) : front_.To(i); };
    Marks marks(next_);
    std::uint64_t straight = 0, right = 0, left = 0;
    for (std::int64_t i = front_from(kStep > 0 ? 0 : m_ - 1); i != RowSet::kNone && i + kStep >= 0 && i + kStep < m_;) {
      const std::uint64_t from = fronts_[i];
      i += kStep;
      Row& to = At(i);
      straight = (straight | from) & to.pass[kStraight];
      right = ((right | from) << 1) & to.pass[kRight];
      left = ((left | from) >> 1) & to.pass[kLeft];
      to.pass[kStraight] ^= straight;
      to.pass[kRight] ^= right;
      to.pass[kLeft] ^= left;
      if (const std::uint64_t cells = straight | right | left; cells == 0) {
        i = front_from(i);
      } else {
        Gain(i, cells, marks);
      }
    }
    return Reached();
  }

  const std::int64_t m_;
  const std::uint64_t* const open_;  // row i's open word at open_[i * stride_]
  const std::size_t stride_;
  Row* const rows_;
  std::uint64_t* const fronts_;  // the running wave's front, a word a row
  RowSet front_, next_;          // the rows that hold the front, the next front
  FrontSink* const sink_;
  std::int64_t goal_ = -1;
};

}  // namespace

Plane NarrowMemory(std::int64_t m) {
  Plane memory;
  const std::size_t words = MemoryWords(m);
  memory.Allocate(words, words * sizeof(std::uint64_t) >= kNarrowHugeFrom);
  return memory;
}

LeeResult NarrowLee(const Grid& grid, Plane& memory, FrontSink* sink) {
  assert(NarrowFits(grid) && memory);
  if (grid.m == 0) return {};
  return Search(grid, memory, sink).Run();
}

}  // namespace kordavin::internal
