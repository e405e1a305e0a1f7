// narrow.cpp - the narrow grids' search. See narrow.h for the contract.
#include "search/narrow.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "directions.h"
#include "kernels/fills.h"

namespace kordavin::internal {
namespace {

// The headings a pass carries; the row's own two are not carried.
enum Heading : int { kDown, kDownRight, kDownLeft, kUp, kUpRight, kUpLeft, kHeadings };
constexpr const char* kHeadingName[kHeadings] = {"down", "down-right", "down-left", "up", "up-right", "up-left"};
// Each heading's direction (directions.h).
constexpr Direction kDirectionOf[kHeadings] = {Direction::kDown, Direction::kDownRight, Direction::kDownLeft,
                                               Direction::kUp,   Direction::kUpRight,   Direction::kUpLeft};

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
  // Row i is in the set, and within its bounds.
  bool Has(std::int64_t i) const { return (words_[i >> 6] >> (i & 63) & 1) != 0 && i >= lo_ && i <= hi_; }
  bool HasAny() const {
    return std::any_of(words_, words_ + (m_ + 63) / 64, [](std::uint64_t x) { return x != 0; });
  }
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

// Every cell's count from the first row by the plainest waves (each slide
// runs on to its wall, cell by cell), -1 where none stops: what the checks
// of LeeOptions::verify_waves hold the search's rows to. O(cells (m + n)).
std::vector<std::int32_t> PlainCounts(const Grid& grid) {
  const std::int64_t m = grid.m, n = grid.n;
  std::vector<std::int32_t> counts(static_cast<std::size_t>(m * n), -1);
  std::vector<Position> front, next;
  for (std::int32_t j = 0; j < n; ++j) {
    counts[static_cast<std::size_t>(j)] = 0;
    front.push_back({0, j});
  }
  for (std::int32_t k = 0; !front.empty(); ++k, front.swap(next), next.clear()) {
    for (const Position p : front) {
      for (std::size_t d = 0; d < 8; ++d) {
        for (std::int64_t i = p.i + di[d], j = p.j + dj[d]; InGrid(i, j, m, n) && grid.Open(i, j);
             i += di[d], j += dj[d]) {
          std::int32_t& count = counts[static_cast<std::size_t>(i * n + j)];
          if (count < 0 && !grid.Hash(i, j)) {
            count = k + 1;
            next.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)});
          }
        }
      }
    }
  }
  return counts;
}

class Search {
 public:
  Search(const Grid& grid, Plane& memory, FrontSink* sink, bool verify)
      : grid_(grid),
        m_(grid.m),
        open_(grid.cells.data() + kOpen),
        stride_(grid.stride),
        rows_(reinterpret_cast<Row*>(memory.data())),
        fronts_(memory.data() + static_cast<std::size_t>(m_) * sizeof(Row) / sizeof(std::uint64_t)),
        front_(fronts_ + m_, m_),
        next_(fronts_ + m_ + SetWords(m_), m_),
        sink_(sink) {
    if (verify) plain_ = PlainCounts(grid);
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
    for (std::int32_t V = 0;; ++V) {
      if (Along() || Pass<1>() || Pass<-1>()) {
        LeeResult result = LeeResult::Found(V);
        result.counts.bit_rows = V + 1;
        result.goal = Position{static_cast<std::int32_t>(m_ - 1), static_cast<std::int32_t>(goal_)};
        return result;
      }
      // The gains become the front.
      front_.Drain([&](std::int64_t i) { fronts_[i] = 0; });
      std::swap(front_, next_);
      front_.ForEach([&](std::int64_t i) { fronts_[i] = std::exchange(At(i).next, 0); });
      if (front_.empty()) {
        LeeResult result = LeeResult::NoneAfter(V);
        result.counts.bit_rows = V + 1;
        return result;
      }
      if (!plain_.empty()) Verify(V);
      if (sink_ != nullptr) {
        front_.ForEach([&](std::int64_t i) { sink_->Front(V + 1, i, 0, fronts_[i]); });
      }
    }
  }

 private:
  // After wave V, whose gains are now the front: every row's words against
  // the plain waves' counts. The front holds the cells counted V + 1, the
  // taken cells those counted up to V + 1 and the '#' cells (the first row:
  // all); for each heading, the cells that no slide of it has entered are
  // the open cells but those that a slide of it from a cell counted up to
  // V reaches (the first row's cells all send slides, blocked or not).
  void Verify(std::int32_t V) const {
    const std::int64_t n = grid_.n;
    auto cells_where = [&](std::int64_t i, auto keep) {
      std::uint64_t bits = 0;
      for (std::int64_t j = 0; j < n; ++j) bits |= std::uint64_t{keep(i, j)} << j;
      return bits;
    };
    auto count = [&](std::int64_t i, std::int64_t j) { return plain_[static_cast<std::size_t>(i * n + j)]; };
    auto sends = [&](std::int64_t i, std::int64_t j) { return i == 0 || (count(i, j) >= 0 && count(i, j) <= V); };
    auto fail = [&](std::int64_t i, const std::string& what, std::uint64_t has, std::uint64_t want) {
      auto hex = [](std::uint64_t x) {
        char text[20];
        std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(x));
        return std::string(text);
      };
      throw std::logic_error("narrow engine after wave " + std::to_string(V) + ", row " + std::to_string(i) + ": " +
                             what + " " + hex(has) + ", the plain waves give " + hex(want));
    };
    // entered[h]: the heading's cells entered, row by row in its order.
    std::vector<std::uint64_t> entered[kHeadings];
    for (int h = 0; h < kHeadings; ++h) {
      const auto d = static_cast<std::size_t>(kDirectionOf[h]);
      entered[h].assign(static_cast<std::size_t>(m_), 0);
      for (std::int64_t k = 0; k < m_; ++k) {
        const std::int64_t i = di[d] > 0 ? k : m_ - 1 - k, from = i - di[d];
        if (from < 0 || from >= m_) continue;
        entered[h][static_cast<std::size_t>(i)] = cells_where(i, [&](std::int64_t, std::int64_t j) {
          const std::int64_t back = j - dj[d];
          return grid_.Open(i, j) && InGrid(from, back, m_, n) &&
                 (sends(from, back) || (entered[h][static_cast<std::size_t>(from)] >> back & 1) != 0);
        });
      }
    }
    for (std::int64_t i = 0; i < m_; ++i) {
      const Row& row = rows_[i];
      const std::uint64_t front = cells_where(i, [&](std::int64_t r, std::int64_t j) { return count(r, j) == V + 1; });
      if (fronts_[i] != front) fail(i, "the front", fronts_[i], front);
      if (front_.Has(i) != (front != 0)) fail(i, "the front's row set holds it:", front_.Has(i), front != 0);
      if (row.next != 0) fail(i, "the next front", row.next, 0);
      const std::uint64_t taken =
          i == 0 && m_ > 1 ? ~std::uint64_t{0} : cells_where(i, [&](std::int64_t r, std::int64_t j) {
            return grid_.Hash(r, j) || (count(r, j) >= 0 && count(r, j) <= V + 1);
          });
      if (row.taken != taken) fail(i, "the taken cells", row.taken, taken);
      for (int h = 0; h < kHeadings; ++h) {
        const std::uint64_t pass = Open(i) & ~entered[h][static_cast<std::size_t>(i)];
        if (row.pass[h] != pass) fail(i, std::string("the cells open to slides ") + kHeadingName[h], row.pass[h], pass);
      }
    }
    if (next_.HasAny()) fail(-1, "the next front's row set is not empty:", 1, 0);
  }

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

  const Grid& grid_;
  const std::int64_t m_;
  const std::uint64_t* const open_;  // row i's open word at open_[i * stride_]
  const std::size_t stride_;
  Row* const rows_;
  std::uint64_t* const fronts_;  // the running wave's front, a word a row
  RowSet front_, next_;          // the rows that hold the front, the next front
  FrontSink* const sink_;
  std::int64_t goal_ = -1;
  std::vector<std::int32_t> plain_;  // with verify: the plain waves' counts
};

}  // namespace

Plane NarrowMemory(std::int64_t m) {
  Plane memory;
  const std::size_t words = MemoryWords(m);
  memory.Allocate(words, words * sizeof(std::uint64_t) >= kNarrowHugeFrom);
  return memory;
}

LeeResult NarrowLee(const Grid& grid, Plane& memory, FrontSink* sink, bool verify) {
  assert(NarrowFits(grid) && memory);
  if (grid.m == 0) return {};
  return Search(grid, memory, sink, verify).Run();
}

}  // namespace kordavin::internal
