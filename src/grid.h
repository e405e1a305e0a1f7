// grid.h - the instance as bit rows: the form the program reads it into and
// searches it in.
//
// Layout: m rows of W = ceil(n / 64) 64-bit words; bit j % 64 of word j / 64
// of a row is column j. Word position at = i * W + w owns four interleaved
// words in `cells`, one per Slot:
//   kOpen   1 where the cell is open: anything but '1'. Cells past the end of
//           a short row word are open; the padding bits past column n - 1 are
//           0, so no slide can leave a row sideways into the next one.
//   kSeen, kWaveA, kWaveB
//           zero in a grid as read: the search's own words (search/wave_state.h
//           says what it keeps there). They sit beside kOpen because a slide
//           walked cell by cell asks about all four words of one position at
//           once, and interleaved they share one cache line.
// and, only when the grid holds a '#' at all, four in `hashes` (allocated
// by the reader at the first '#'): kHash (1 where the cell holds '#': open,
// but never a stopping place) and three words that the search keeps beside
// it (its swept bits).
// The instance's words (kOpen, kHash) are written only by the reader.
//
// Memory: 4 bits per padded cell without '#', 8 bits with; the words come
// from calloc, so pages never touched cost nothing, and are advised to 2 MiB
// pages (system.h). Each plane has 16 words more than the rows: a group of
// four word positions that the AVX2 passes read past the last row.
// Tested by tests/read_test.cpp (the reader into bits) and by every engine
// comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace kordavin {

// A zero-filled array of words, never copied, advised to huge pages.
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
  ~Plane() { std::free(words_); }

  // Throws std::bad_alloc when the memory cannot be had.
  void Allocate(std::size_t count);
  std::uint64_t* data() const { return words_; }
  explicit operator bool() const { return words_ != nullptr; }
  void swap(Plane& other) noexcept { std::swap(words_, other.words_); }

 private:
  std::uint64_t* words_ = nullptr;
};

// The words of one word position, in `cells` and in `hashes`.
enum Slot : int { kOpen = 0, kSeen = 1, kWaveA = 2, kWaveB = 3 };
inline constexpr int kHash = 0;  // in `hashes`; slots 1 .. 3 are the search's
inline constexpr int kSlots = 4;
// Words allocated past the last row's in each plane, for the AVX2 passes.
inline constexpr std::size_t kTailWords = 16;

// Bits [0, count) of a word, for count in [0, 64].
inline constexpr std::uint64_t LowBits(std::int64_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}
// The bits of a row's last word that lie in the row of n columns.
inline constexpr std::uint64_t LastWordBits(std::int64_t n) { return LowBits(n % 64 == 0 ? 64 : n % 64); }

// Words per row of n columns.
inline std::size_t RowWords(std::int64_t n) { return (static_cast<std::size_t>(n) + 63) / 64; }

struct Grid {
  std::int32_t m = 0;
  std::int32_t n = 0;
  std::size_t W = 0;  // words per row
  Plane cells;        // kSlots words per word position
  Plane hashes;       // kSlots words per word position, or none without '#'

  // Sizes the grid for m x n cells and allocates `cells`, zero.
  void Allocate(std::int32_t rows, std::int32_t columns) {
    m = rows;
    n = columns;
    W = RowWords(columns);
    cells.Allocate(kSlots * static_cast<std::size_t>(rows) * W + kTailWords);
  }

  bool has_hash() const { return static_cast<bool>(hashes); }
  std::size_t At(std::int64_t i, std::int64_t j) const {
    return static_cast<std::size_t>(i) * W + (static_cast<std::size_t>(j) >> 6);
  }
  static std::uint64_t BitOf(std::int64_t j) { return std::uint64_t{1} << (static_cast<unsigned>(j) & 63u); }
  bool Open(std::int64_t i, std::int64_t j) const { return cells.data()[At(i, j) * kSlots + kOpen] & BitOf(j); }
  bool Hash(std::int64_t i, std::int64_t j) const {
    return has_hash() && (hashes.data()[At(i, j) * kSlots + kHash] & BitOf(j));
  }
};

}  // namespace kordavin
