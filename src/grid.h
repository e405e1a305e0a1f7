// grid.h - the instance as bit rows: the form the program reads it into and
// searches it in.
//
// Layout: m rows of W = ceil(n / 64) 64-bit words; bit j % 64 of word j / 64
// of a row is column j. Word position at = i * W + w owns `stride`
// interleaved words in `cells`, one per Slot:
//   kOpen   1 where the cell is open: anything but '1'. Cells past the end of
//           a short row word are open; the padding bits past column n - 1 are
//           0, so no slide can leave a row sideways into the next one.
//   kSeen, kWaveA, kWaveB
//           zero in a grid as read: the search's own words (search/wave_state.h
//           says what it keeps there). They sit beside kOpen because a slide
//           walked cell by cell asks about all the words of one position at
//           once, and interleaved they share one cache line.
// and, only when the grid holds a '#' at all (stride kHashSlots rather than
// kSlots), four more that hash_words() points at: kHash (1 where the cell
// holds '#': open, but never a stopping place) and three words that the
// search keeps beside it (its swept bits). A position is then 64 bytes, one
// cache line: a cell's probe costs one line with '#' as without (in a plane
// of its own, the '#' words made a per-cell search 2.5 times slower).
// The instance's words (kOpen, kHash) are written only by the reader.
//
// Memory: 4 bits per padded cell without '#', 8 bits with; the words come
// from calloc, so pages never touched cost nothing, and are advised to 2 MiB
// pages (system.h). The reader lays the rows read so far out again at the
// first '#' (AddHashWords, which gives the old words back as it goes and
// leaves the rows not read yet untouched).
// Each plane has kTailWords words more than the rows: a group of four word
// positions that the AVX2 passes read past the last row.
// Tested by tests/read_test.cpp (the reader into bits) and by every engine
// comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace kordavin::internal {

// A zero-filled array of words, never copied, advised to huge pages, and
// aligned to a cache line, so that a word position of kHashSlots words is
// one line and two of kSlots words share one.
class Plane {
 public:
  Plane() = default;
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;
  Plane(Plane&& other) noexcept { swap(other); }
  Plane& operator=(Plane&& other) noexcept {
    swap(other);
    return *this;
  }
  ~Plane() { std::free(block_); }

  // Throws std::bad_alloc when the memory cannot be had. With
  // `whole_huge_pages`, the words start on a 2 MiB page and are advised to
  // whole huge pages (the last one part used): for planes of a few hundred
  // KiB that a search touches all of, where 4 KiB pages would cost a fault
  // each (docs/design.md has the figure). Its pages then cost their whole
  // 2 MiB once touched.
  void Allocate(std::size_t count, bool whole_huge_pages = false);
  std::uint64_t* data() const { return words_; }
  explicit operator bool() const { return words_ != nullptr; }
  void swap(Plane& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(words_, other.words_);
  }

 private:
  void* block_ = nullptr;  // as calloc gave it
  std::uint64_t* words_ = nullptr;
};

// The words of one word position: kSlots without '#', kHashSlots with, the
// last four from hash_words().
enum Slot : int { kOpen = 0, kSeen = 1, kWaveA = 2, kWaveB = 3 };
inline constexpr int kSlots = 4;
inline constexpr int kHashSlots = 8;
inline constexpr int kHash = 0;  // from hash_words(); slots 1 .. 3 are the search's
// Words a word position takes, where the code knows at compile time.
template <bool kHasHash>
inline constexpr int kStride = kHasHash ? kHashSlots : kSlots;
// Words allocated past the last row's, for the AVX2 passes.
inline constexpr std::size_t kTailWords = std::size_t{4} * kHashSlots;

// a / b rounded up, for a >= 0 and b >= 1.
inline constexpr std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }
// Bits [0, count) of a word, for count in [0, 64].
inline constexpr std::uint64_t LowBits(std::int64_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}
// More than `count` bits set in x; a few steps, where a popcount is a
// library call on baseline x86-64.
inline bool MoreBitsThan(std::uint64_t x, int count) {
  for (int k = 0; k < count && x != 0; ++k) x &= x - 1;
  return x != 0;
}
// The bits of a row's last word that lie in the row of n columns.
inline constexpr std::uint64_t LastWordBits(std::int64_t n) { return LowBits(n % 64 == 0 ? 64 : n % 64); }

// Whether (i, j) lies in a grid of m x n cells.
inline constexpr bool InGrid(std::int64_t i, std::int64_t j, std::int64_t m, std::int64_t n) {
  return static_cast<std::uint64_t>(i) < static_cast<std::uint64_t>(m) &&
         static_cast<std::uint64_t>(j) < static_cast<std::uint64_t>(n);
}

// Words per row of n columns.
inline std::size_t RowWords(std::int64_t n) { return (static_cast<std::size_t>(n) + 63) / 64; }

struct Grid {
  std::int32_t m = 0;
  std::int32_t n = 0;
  std::size_t W = 0;            // words per row
  std::size_t stride = kSlots;  // words per word position: kSlots, or kHashSlots with '#'
  Plane cells;

  // Sizes the grid for m x n cells, without '#' (or with: kHashSlots), and
  // allocates `cells`, zero.
  void Allocate(std::int32_t rows, std::int32_t columns, std::size_t words_per_position = kSlots) {
    m = rows;
    n = columns;
    W = RowWords(columns);
    stride = words_per_position;
    cells.Allocate(Words());
  }
  // Lays the grid out with room for '#' words (zero), keeping the words of
  // rows [0, rows_written); those of the rows below must all be zero, and
  // their pages are left untouched for whoever writes them first (a reader
  // on several threads). O(rows_written W); throws std::bad_alloc as
  // Allocate.
  void AddHashWords(std::int32_t rows_written);
  void AddHashWords() { AddHashWords(m); }

  std::size_t Words() const { return stride * static_cast<std::size_t>(m) * W + kTailWords; }
  bool has_hash() const { return stride == kHashSlots; }
  // Position 0's '#' words, kHashSlots apart; null without '#'.
  std::uint64_t* hash_words() const { return has_hash() ? cells.data() + kSlots : nullptr; }
  std::size_t At(std::int64_t i, std::int64_t j) const {
    return static_cast<std::size_t>(i) * W + (static_cast<std::size_t>(j) >> 6);
  }
  static std::uint64_t BitOf(std::int64_t j) { return std::uint64_t{1} << (static_cast<unsigned>(j) & 63u); }
  bool Inside(std::int64_t i, std::int64_t j) const { return InGrid(i, j, m, n); }
  bool Open(std::int64_t i, std::int64_t j) const { return cells.data()[At(i, j) * stride + kOpen] & BitOf(j); }
  bool Hash(std::int64_t i, std::int64_t j) const {
    return has_hash() && (hash_words()[At(i, j) * stride + kHash] & BitOf(j));
  }
};

// A grid with the cells of `instance`, which must hold no search words (a
// grid as read), and `blocked_below` rows of blocked cells under its last;
// std::bad_alloc where the memory cannot be had. O(m W).
Grid CopyOf(const Grid& instance, std::int32_t blocked_below = 0);

}  // namespace kordavin::internal
