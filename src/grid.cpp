// grid.cpp - reading the instance straight into bit rows, and the byte
// classification kernels. See grid.h for the contract.
#include "grid.h"

#include <algorithm>
#include <cstring>

#include "input.h"
#include "lee.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORDAVIN_X86 1
#endif

namespace kordavin {

void AdviseHugePages(void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
  // Only whole huge pages inside the block are advised, so no other
  // allocation's memory is; a refusal (or no huge pages at all) leaves the
  // small pages, and either way every word stays zero until written.
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

ByteMasks ClassifyPortable(const char* p) {
  std::uint64_t blocked = 0, hash = 0;
  for (unsigned k = 0; k < 64; ++k) {
    blocked |= static_cast<std::uint64_t>(p[k] == '1') << k;
    hash |= static_cast<std::uint64_t>(p[k] == '#') << k;
  }
  return {blocked, hash};
}

#ifdef KORDAVIN_X86
namespace {
__attribute__((target("avx2"))) ByteMasks ClassifyAvx2Kernel(const char* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i one = _mm256_set1_epi8('1');
  const __m256i hash = _mm256_set1_epi8('#');
  const auto b_lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, one)));
  const auto b_hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, one)));
  const auto h_lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, hash)));
  const auto h_hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, hash)));
  return {b_lo | std::uint64_t{b_hi} << 32, h_lo | std::uint64_t{h_hi} << 32};
}
}  // namespace
#endif

ClassifyFn ClassifyAvx2() {
#ifdef KORDAVIN_X86
  if (__builtin_cpu_supports("avx2")) return ClassifyAvx2Kernel;
#endif
  return nullptr;
}

namespace {

ClassifyFn& ActiveClassifier() {
  static ClassifyFn active = ClassifyAvx2() != nullptr ? ClassifyAvx2() : ClassifyPortable;
  return active;
}

// ORs `bits` into a row of words, every fourth word, at bit offset `col`;
// the caller guarantees that every set bit lands on a column of the row.
inline void Put(std::uint64_t* row, std::size_t col, std::uint64_t bits) {
  if (bits == 0) return;
  const std::size_t w = col >> 6;
  const unsigned off = static_cast<unsigned>(col & 63);
  row[4 * w] |= bits << off;
  if (off != 0 && (bits >> (64 - off)) != 0) row[4 * (w + 1)] |= bits >> (64 - off);
}

inline std::uint64_t LowBits(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

struct BitSink {
  Grid& g;
  ClassifyFn classify = ActiveClassifier();
  bool any_hash = false;

  void Begin(std::int32_t m, std::int32_t n) {
    AllocateCells(g, m, n);
    g.hashes.Allocate(4 * static_cast<std::size_t>(m) * g.W);  // pages stay untouched, and free, without '#'
  }

  void Piece(std::int32_t i, std::size_t col, const char* bytes, std::size_t len) {
    std::uint64_t* pass = g.cells.data() + 4 * static_cast<std::size_t>(i) * g.W + kPass;
    std::uint64_t* hash = g.hashes.data() + 4 * static_cast<std::size_t>(i) * g.W + kHash;
    char tail[64];
    while (len > 0) {
      const std::size_t take = std::min<std::size_t>(len, 64);
      const char* p = bytes;
      if (take < 64) {  // never read past the piece
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, bytes, take);
        p = tail;
      }
      const ByteMasks masks = classify(p);
      const std::uint64_t valid = LowBits(take);
      Put(pass, col, ~masks.blocked & valid);
      const std::uint64_t h = masks.hash & valid;
      any_hash |= h != 0;
      Put(hash, col, h);
      bytes += take;
      col += take;
      len -= take;
    }
  }

  // Columns [stored, n) hold no byte of the word: they are open.
  void EndRow(std::int32_t i, std::size_t stored) {
    std::uint64_t* pass = g.cells.data() + 4 * static_cast<std::size_t>(i) * g.W + kPass;
    const auto n = static_cast<std::size_t>(g.n);
    for (std::size_t col = stored; col < n;) {
      const std::size_t take = std::min<std::size_t>(64 - (col & 63), n - col);
      pass[4 * (col >> 6)] |= LowBits(take) << (col & 63);
      col += take;
    }
  }
};

void ReadFrom(Grid& g, Input& in) {
  BitSink sink{g};
  try {
    ParseInstance(in, sink);
    if (!sink.any_hash) g.hashes.Release();
    AllocateSearch(g);
  } catch (const std::bad_alloc&) {
    const Failure failure = DoesNotFit(in, g.m, g.n);
    g = Grid{};
    throw failure;
  }
}

}  // namespace

void AllocateCells(Grid& g, std::int32_t m, std::int32_t n) {
  g.m = m;
  g.n = n;
  g.W = (static_cast<std::size_t>(n) + 63) / 64;
  // 16 words more: a group of four word positions read past the last row.
  g.cells.Allocate(4 * static_cast<std::size_t>(m) * g.W + 16);
}

void UseClassifier(ClassifyFn fn) { ActiveClassifier() = fn; }

void Read(Grid& g, const char* path) {
  ReadFile(path, [&g](Input& in) { ReadFrom(g, in); });
}

void ReadText(Grid& g, std::string_view text, std::int64_t max_padded_cells) {
  Input in(text);
  in.set_max_padded_cells(max_padded_cells);
  ReadFrom(g, in);
}

}  // namespace kordavin
