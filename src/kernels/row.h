// row.h - one row of a bit-row pass: the contract that every row kernel
// serves, the scalar row (kernels/row_scalar.h) and the AVX2 row
// (kernels/row_avx2.h), and the groups of words and notes they share.
//
// A bit-row wave (search/bit_step.cpp) makes one pass down the rows, for the
// slides that head down-left, down, down-right and right, and one pass up,
// for up-left, up, up-right and left. In each pass, three carry rows hold
// the slides running into the row from the row before: vertical, towards
// higher columns and towards lower columns. A row of the pass:
//   - takes the carries, plus the front of the row before (`front_from`),
//     shifted one column for the diagonals, across word edges too;
//   - keeps of them the cells a slide may walk onto: open, not recorded, not
//     in the front of this row, and for a '#' cell not yet swept along the
//     slide's axis (a '#' cell never stops a slide otherwise); these are the
//     carries into the next row, and the cells gained;
//   - in rows of the front (`front_here`), fills the slides along the row:
//     right in the pass down, by addition, left in the pass up, by doubling
//     steps, words visited in the direction of the fill so that it carries;
//   - marks the swept bits of the '#' cells walked over;
//   - adds the cells gained that are not '#' and not in the next wave yet
//     to the next wave (NextWave::Add, in the pass's word order).
// The row visits words [lo, hi], which the caller (search/bit_step.cpp)
// picks so that every word outside holds no front word of this row or the
// row before, and no carry in nor one that a diagonal shifts in from a
// neighbour; those words have nothing to do and their carries stay zero. A
// fill along the row may run on past the words visited: it comes in as
// `fill` and goes out as RowGain::fill, for the caller to carry on with.
// Tested: the AVX2 row against the scalar one on random rows of every width
// up to several groups (tests/kernels_test.cpp), and both through whole
// answers against the references.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "grid.h"

namespace kordavin::internal {

// A group: kGroupWords words of a row, the AVX2 row's unit and the unit of
// the summaries that let a pass skip words. A row's group bits keep group
// g at bit g % 64 of their word g / 64. Words and groups are never negative.
inline constexpr std::int64_t kGroupWords = 4;
inline constexpr std::int64_t GroupOf(std::int64_t w) { return w >> 2; }
inline constexpr std::int64_t FirstWordOf(std::int64_t g) { return g << 2; }
inline constexpr std::int64_t GroupsOf(std::int64_t W) { return GroupOf(W + kGroupWords - 1); }
// Words of a row of group bits.
inline constexpr std::int64_t GroupBitWords(std::int64_t W) { return (GroupsOf(W) + 63) >> 6; }
// Group g's word of the group bits, and its bit there.
inline constexpr std::int64_t GroupBitWord(std::int64_t g) { return g >> 6; }
inline constexpr std::uint64_t GroupBit(std::int64_t g) { return std::uint64_t{1} << (g & 63); }
static_assert(GroupOf(kGroupWords) == 1 && FirstWordOf(1) == kGroupWords, "the shifts are by kGroupWords");

// Word w of row i gained the cells `bits` in a bit-row wave.
struct WordNote {
  std::int32_t i;
  std::int32_t w;
  std::uint64_t bits;
};
// The vector rows store notes as pairs of words: (i, w), then the bits.
static_assert(sizeof(WordNote) == 16 && offsetof(WordNote, w) == 4 && offsetof(WordNote, bits) == 8);

// Axes of the slides: their swept words among the '#' words (the vertical axis keeps
// its swept bit of a '#' cell in kSeen, which a '#' cell has no other use for).
enum Axis : int { kVertical = 0, kHorizontal = 1, kAntiDiagonal = 2, kDiagonal = 3 };
// The diagonal axes of a pass's slides, by where they shift: down-right and
// up-right towards higher columns, down-left and up-left towards lower.
template <bool kDown>
inline constexpr int kAxisToHigh = kDown ? kDiagonal : kAntiDiagonal;
template <bool kDown>
inline constexpr int kAxisToLow = kDown ? kAntiDiagonal : kDiagonal;

// The next wave as the steps add to it: the word gains counted (a size for
// the step choice) and, while they fit, noted with their bits, so that a
// per-cell wave after a bit-row wave finds its cells without reading the grid.
struct NextWave {
  WordNote* notes = nullptr;  // notes_capacity + 1 entries; the last is scratch
  std::int64_t noted = 0;     // over notes_capacity: the notes are lost
  std::int64_t notes_capacity = 0;
  std::int64_t size = 0;  // word gains: words that gained cells (a word twice where both passes gain in it)
  // The next wave's group bits: row i's at groups + i * group_stride (a
  // stride of 0 and one sink word where the rows keep no summary).
  std::uint64_t* groups = nullptr;
  std::int64_t group_stride = 0;

  // Cells `add` of word w of row i, none of them in the next wave yet, join
  // it through `next_word`; `add` may be zero. Noted without a branch while
  // there is room: the entry past the last takes what does not count.
  void Add(std::uint64_t& next_word, std::int64_t i, std::int64_t w, std::uint64_t add) {
    next_word |= add;
    size += add != 0;  // words, not cells: no popcount on baseline x86-64
    Note(i, w, add);
  }
  // Add's note alone, for a row that has written the word and the count.
  void Note(std::int64_t i, std::int64_t w, std::uint64_t add) {
    if (noted <= notes_capacity) {
      notes[noted] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(w), add};
      noted += add != 0;
    }
  }
  // Word w of row i holds next-wave cells when `any`.
  void MarkGroup(std::int64_t i, std::int64_t w, bool any) {
    const std::int64_t g = GroupOf(w);
    groups[i * group_stride + GroupBitWord(g)] |= GroupBit(g) & -std::uint64_t{any};
  }
};

// The group bits that one row kernel call adds to the next wave's summary,
// gathered in a register 64 groups at a time and stored once for each:
// stored word by word, each store would wait on the one before.
class GroupMarks {
 public:
  GroupMarks(const NextWave& next, std::int64_t i)
      : row_(next.groups + i * next.group_stride), whole_(next.group_stride != 0) {}
  // Word w holds next-wave cells when `any`.
  void Mark(std::int64_t w, bool any) {
    const std::int64_t g = GroupOf(w);
    const std::int64_t k = whole_ ? GroupBitWord(g) : 0;
    if (k != k_) {
      Flush();
      k_ = k;
    }
    bits_ |= GroupBit(g) & -std::uint64_t{any};
  }
  void Flush() {
    if (bits_ != 0) row_[k_] |= bits_;
    bits_ = 0;
  }

 private:
  std::uint64_t* row_;
  bool whole_;  // false: one sink word for every group
  std::int64_t k_ = 0;
  std::uint64_t bits_ = 0;
};

struct RowSweep {
  std::int64_t i = 0;   // the row, as the next wave's notes name it
  std::int64_t W = 0;   // words per row
  std::int64_t lo = 0;  // the words visited
  std::int64_t hi = -1;
  std::uint64_t* cells = nullptr;   // the row's first word position, kStride<hash> words each
  std::uint64_t* hashes = nullptr;  // its '#' words (grid.h); null on a grid without '#'
  // The front's words of the row before and of this row: their positions'
  // other wave slot than next_slot.
  const std::uint64_t* front_from = nullptr;
  const std::uint64_t* front_here = nullptr;
  int next_slot = kWaveB;
  std::uint64_t fill = 0;  // 1: the fill along the row runs into word lo (down) or hi (up)
  std::uint64_t* carry_vertical = nullptr;
  std::uint64_t* carry_higher = nullptr;  // towards higher columns
  std::uint64_t* carry_lower = nullptr;   // towards lower columns
};

struct RowGain {
  std::uint64_t gained = 0;  // nonzero when some cell was gained
  // The words with carries into the next row (none when carry_lo > carry_hi).
  std::int64_t carry_lo = 0, carry_hi = -1;
  // 1: the fill runs on past word hi (down) or lo (up); unspecified where
  // that is the row's end.
  std::uint64_t fill = 0;
};

// The opening and closing that every row kernel shares: the RowSweep's
// fields and the next wave copied into locals, which the stores into the
// planes cannot alias, so that the row's bounds and the next wave's counts
// stay in registers. Made on the kernel's stack and never passed on (it is
// the RowSweep itself that a kernel takes by reference: taken by value, it
// went through memory on every row).
struct RowWork {
  RowWork(const RowSweep& row, const NextWave& next_wave)
      : i(row.i),
        W(row.W),
        lo(row.lo),
        hi(row.hi),
        cells(row.cells),
        hashes(row.hashes),
        front_from(row.front_from),
        front_here(row.front_here),
        next_slot(row.next_slot),
        cv(row.carry_vertical),
        ch(row.carry_higher),
        cl(row.carry_lower),
        next(next_wave),
        marks(next_wave, row.i) {}

  // The notes of the gains add[lane] of words w0 + lane, lane < lanes, in
  // the pass's order, as Add notes them: for a vector row that has written
  // the words and the count itself.
  template <bool kDown>
  void NoteLanes(const std::uint64_t* add, std::int64_t w0, int lanes) {
    for (int k = 0; k < lanes; ++k) {
      const int lane = kDown ? k : lanes - 1 - k;
      next.Note(i, w0 + lane, add[lane]);
    }
  }

  // What crosses into words [w0, past) from the word ahead of them in the
  // pass's order, not yet overwritten this row: going down, the word at
  // `past`'s slides towards lower columns; going up, the word before w0's
  // towards higher columns; with that word's front of the row before
  // (kFromFront). Zero past the row's ends.
  template <bool kDown, bool kFromFront, int kS>
  std::uint64_t Ahead(std::int64_t w0, std::int64_t past) const {
    if constexpr (kDown) {
      return past < W ? cl[past] | (kFromFront ? front_from[kS * past] : 0) : 0;
    } else {
      return w0 > 0 ? ch[w0 - 1] | (kFromFront ? front_from[kS * (w0 - 1)] : 0) : 0;
    }
  }

  // The kernel's result, with the group bits and the next wave written back.
  RowGain Close(NextWave& next_wave, RowGain result, std::uint64_t fill) {
    marks.Flush();
    next_wave = next;
    result.fill = fill;
    return result;
  }

  const std::int64_t i, W, lo, hi;
  std::uint64_t* const cells;
  std::uint64_t* const hashes;
  const std::uint64_t* const front_from;
  const std::uint64_t* const front_here;
  const int next_slot;
  // The carries of the three kinds of slide of the pass: vertical, towards
  // higher columns, towards lower columns.
  std::uint64_t* const cv;
  std::uint64_t* const ch;
  std::uint64_t* const cl;
  NextWave next;
  GroupMarks marks;
};

}  // namespace kordavin::internal
