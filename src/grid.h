// grid.h - the instance as bit rows, the form the program searches.
//
// Contract: after Read (or ReadText) the grid holds m rows of W = ceil(n/64)
// 64-bit words; bit j % 64 of word j / 64 of a row is column j. Each word
// position at = i * W + w has four interleaved words in `cells`:
//   kPass  1 where the cell is open: anything but '1' (cells past the end of
//          a short row word are open; the padding bits past column n - 1 are
//          0, so no slide can leave a row sideways into the next one)
//   kSeen  cells recorded by the search
//   two wave words, the front and the next wave, trading roles each wave
// and, only when the grid has a '#' at all, four in `hashes`:
//   kHash  1 where the cell holds '#': open, but never a stopping place
//   three "swept" words, one per axis but the vertical (whose bit for a '#'
//          cell lives in kSeen, which a '#' cell never uses otherwise)
// Interleaving keeps everything the search asks about one word of cells in
// one cache line, which is what a slide walked cell by cell needs.
//
// Memory: 4 bits per padded cell without '#', 8 bits with; the words come
// from calloc, so pages the search never touches cost nothing, and ask for
// 2 MiB pages (see AdviseHugePages). Reading keeps only n bytes of a row
// word, never a byte per cell of the grid.
// Tested by tests/read_test.cpp (reader into bits, classification kernels)
// and by every engine comparison that goes through ReadText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "basics.h"
#include "input.h"

namespace kordavin {

// Asks the kernel to back the whole 2 MiB pages inside [p, p + bytes) with
// huge pages: a plane of bit rows is filled end to end once, and mapping it
// 4 KiB at a time costs more than the reading itself; slides walked through
// it cell by cell then also miss the TLB far less. Only a hint: untouched
// pages stay free either way, and where there is no such hint it does nothing.
void AdviseHugePages(void* p, std::size_t bytes);

// A zero-filled array of words that is never copied.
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

  void Allocate(std::size_t count) {
    std::free(words_);
    words_ = static_cast<std::uint64_t*>(std::calloc(count == 0 ? 1 : count, sizeof(std::uint64_t)));
    if (words_ == nullptr) throw std::bad_alloc();
    AdviseHugePages(words_, count * sizeof(std::uint64_t));
  }
  void Release() {
    std::free(words_);
    words_ = nullptr;
  }
  std::uint64_t* data() const { return words_; }
  explicit operator bool() const { return words_ != nullptr; }
  void swap(Plane& other) noexcept { std::swap(words_, other.words_); }

 private:
  std::uint64_t* words_ = nullptr;
};

struct WordNote {
  std::int32_t i;  // row
  std::int32_t w;  // word of the row
  std::uint64_t bits;
};

// A fixed number of entries that are written before they are read, left
// uninitialised so that the pages of a large one cost nothing until used.
template <class T>
class Scratch {
 public:
  void Allocate(std::size_t count) {
    data_ = std::make_unique_for_overwrite<T[]>(count);
    size_ = count;
  }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t k) { return data_[k]; }
  const T& operator[](std::size_t k) const { return data_[k]; }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};

inline constexpr int kPass = 0;
inline constexpr int kSeen = 1;
inline constexpr int kHash = 0;  // in `hashes`; slots 1 .. 3 are the swept axes

struct Grid {
  std::int32_t m = 0;
  std::int32_t n = 0;
  std::size_t W = 0;  // words per row
  Plane cells;        // 4 words per word position: pass, seen, two waves
  Plane hashes;       // 4 words per word position, or none without '#'
  int front_slot = 2;
  int next_slot = 3;

  // Position lists of the per-cell step: c1 holds the current wave (K cells)
  // and c2 the next (L cells) while each fits in kListCapacity.
  Scratch<Position> c1, c2;
  std::int32_t K = 0;
  std::int32_t L = 0;
  std::int32_t V = -1;  // running wave; the answer after a successful Lee

  std::vector<std::uint64_t> carry;  // three rows of slides in flight
  // The words of the front and of the next wave that a bit-row pass gained,
  // with the bits gained, while they fit (the last entry is scratch).
  Scratch<WordNote> notes_front, notes_next;

  // Waves that Lee ran with each step, for the benchmark's notes.
  std::int64_t per_cell_waves = 0;
  std::int64_t bit_row_waves = 0;

  bool has_hash() const { return static_cast<bool>(hashes); }
  std::size_t At(std::int64_t i, std::int64_t j) const {
    return static_cast<std::size_t>(i) * W + (static_cast<std::size_t>(j) >> 6);
  }
  static std::uint64_t BitOf(std::int64_t j) { return std::uint64_t{1} << (static_cast<unsigned>(j) & 63u); }
  bool Open(std::int64_t i, std::int64_t j) const { return cells.data()[At(i, j) * 4 + kPass] & BitOf(j); }
  bool Hash(std::int64_t i, std::int64_t j) const {
    return has_hash() && (hashes.data()[At(i, j) * 4 + kHash] & BitOf(j));
  }
};

// Sizes `g` for m x n cells and allocates its `cells`, zero, with the
// padding the AVX2 passes read past the last row.
void AllocateCells(Grid& g, std::int32_t m, std::int32_t n);

void Read(Grid& g, const char* path = kInputFile);
// Reads an instance held in memory; `max_padded_cells` lowers the maximum.
void ReadText(Grid& g, std::string_view text, std::int64_t max_padded_cells = kMaxPaddedCells);

// Masks of the bytes equal to '1' (blocked) and to '#' among p[0, 64).
struct ByteMasks {
  std::uint64_t blocked;
  std::uint64_t hash;
};
using ClassifyFn = ByteMasks (*)(const char* p);
ByteMasks ClassifyPortable(const char* p);
// The AVX2 kernel where the processor has it, else nullptr. The reader picks
// it at run time; tests compare it with the portable one.
ClassifyFn ClassifyAvx2();
// The kernel the reader uses; tests may force the portable one.
void UseClassifier(ClassifyFn fn);

}  // namespace kordavin
