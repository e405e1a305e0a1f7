// scratch.h - the search's working memory beyond the grid's own words: the
// position lists of the per-cell step, the word notes of the bit-row step
// and the carry rows of its passes.
//
// Contract: LeeScratch(m, n) allocates what every wave of a search on m x n
// cells needs, so that the waves never allocate (std::bad_alloc when it
// cannot be had). The lists hold at most kListCapacity entries: a front that
// does not fit takes the bit-row step, which needs no list.
// Memory: two lists of at most kListCapacity positions (8 bytes each) and two
// of at most kListCapacity + 1 notes (16 bytes), about 12 MB on a large grid,
// pages untouched until used; three carry rows of W words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "basics.h"

namespace kordavin {

inline constexpr std::size_t kListCapacity = std::size_t{1} << 18;

// Word w of row i gained the cells `bits` in a bit-row wave.
struct WordNote {
  std::int32_t i;
  std::int32_t w;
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
  T* data() { return data_.get(); }
  T& operator[](std::size_t k) { return data_[k]; }
  const T& operator[](std::size_t k) const { return data_[k]; }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};

// Allocates whole cache lines, aligned: the two searches write their carry
// rows on two threads, and rows that shared a line with other data would
// make every pass wait on the other thread (about 10% slower with both
// searches' carries adjacent on the heap); aligned, the AVX2 row's loads
// never split a line either.
template <class T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::size_t kLine = 64;
  CacheLineAllocator() = default;
  template <class U>
  explicit CacheLineAllocator(const CacheLineAllocator<U>&) {}
  T* allocate(std::size_t count) {
    const std::size_t bytes = (count * sizeof(T) + kLine - 1) / kLine * kLine;
    return static_cast<T*>(::operator new(bytes, std::align_val_t{kLine}));
  }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{kLine}); }
  friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};

struct LeeScratch {
  LeeScratch() = default;
  LeeScratch(std::int32_t m, std::int32_t n);

  Scratch<Position> c1, c2;                   // the front and the next wave, per-cell step
  Scratch<WordNote> notes_front, notes_next;  // the words they gained, bit-row step
  // Three rows of slides in flight (vertical, towards higher columns,
  // towards lower columns), each rounded up to whole groups of four words
  // for the AVX2 passes; zero between passes.
  std::vector<std::uint64_t, CacheLineAllocator<std::uint64_t>> carry;
  std::size_t carry_row_words = 0;
};

}  // namespace kordavin
