// parallel_read.cpp - see parallel_read.h.
#include "instance/parallel_read.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "kernels/classify.h"
#include "kernels/table.h"
#include "system.h"

namespace kordavin::internal {
namespace {

// Where the row words lie: row word i is the n bytes at first + i * distance.
struct Layout {
  const char* first = nullptr;
  const char* end = nullptr;  // of the input
  std::size_t distance = 0;
  std::size_t m = 0;
  std::size_t n = 0;
  std::size_t (*word_length)(const char*, std::size_t) = nullptr;

  const char* Row(std::size_t i) const { return first + i * distance; }
  // Row word i is those n bytes whole: none of them whitespace, and only
  // whitespace after them up to the next row word, or after the last at
  // least one byte of it, or the end of the input. The caller has checked
  // that the last row word lies inside the input.
  bool Regular(std::size_t i) const {
    const char* p = Row(i);
    if (word_length(p, n) != n) return false;
    if (i + 1 == m) return p + n == end || IsSpace(p[n]);
    for (const char* q = p + n; q < p + distance; ++q) {
      if (!IsSpace(*q)) return false;
    }
    return true;
  }
};

// Row word p, n bytes none of them whitespace, into its kOpen words
// (`open`, `stride` words apart) as the one-thread reader writes them: open
// where a byte is not '1', the padding past column n - 1 zero. Its '#' bits
// go to hash[0, W); returns whether there are any.
bool PutRow(const char* p, std::size_t n, std::uint64_t* open, std::size_t stride, ByteMasks (*classify)(const char*),
            std::uint64_t* hash) {
  std::uint64_t any = 0;
  for (std::size_t col = 0, w = 0; col < n; col += 64, ++w) {
    const CellMasks cells = ClassifyCells(classify, p + col, std::min<std::size_t>(64, n - col));
    open[stride * w] = cells.open;
    hash[w] = cells.hash;
    any |= cells.hash;
  }
  return any != 0;
}

}  // namespace

bool ReadRegularRows(std::string_view rest, Grid& g, const RowBlocks& blocks) {
  assert(g.m >= 1 && g.n >= 1 && !g.has_hash());
  Layout rows;
  rows.m = static_cast<std::size_t>(g.m);
  rows.n = static_cast<std::size_t>(g.n);
  rows.end = rest.data() + rest.size();
  rows.word_length = ActiveKernels().word_length;
  std::size_t s = 0;
  while (s < rest.size() && IsSpace(rest[s])) ++s;
  if (rest.size() - s < rows.n) return false;
  rows.first = rest.data() + s;
  rows.distance = rows.n;
  if (rows.m > 1) {
    while (s + rows.distance < rest.size() && IsSpace(rest[s + rows.distance])) ++rows.distance;
    if (rows.distance == rows.n) return false;  // row word 0 runs on, or nothing follows it
    if ((rest.size() - s - rows.n) / rows.distance < rows.m - 1) return false;  // the last one past the end
  }

  const std::size_t W = g.W;
  const std::size_t per_block = std::max<std::size_t>(1, blocks.block_bytes / rows.distance);
  const std::size_t count = (rows.m + per_block - 1) / per_block;
  const auto classify = ActiveKernels().classify;
  std::atomic<bool> stop{false};  // a row not regular, or no memory for '#' words
  std::atomic<bool> out_of_memory{false};
  std::atomic<std::size_t> next{1};
  // The '#' bits of rows read on other threads while the grid has no '#'
  // words, W words a row; allocated at the first, laid in at the end.
  std::mutex aside_mutex;
  Plane aside;
  std::atomic<bool> any_aside{false};

  // Block b's rows; false at a row that is not regular. Only the calling
  // thread, alone, lays the grid out for '#' (may_lay_out).
  auto read_block = [&](std::size_t b, bool may_lay_out, std::uint64_t* hash) {
    const std::size_t lo = b * per_block, hi = std::min(rows.m, lo + per_block);
    for (std::size_t i = lo; i < hi; ++i) {
      if (!rows.Regular(i)) return false;
      if (!PutRow(rows.Row(i), rows.n, g.cells.data() + g.stride * i * W + kOpen, g.stride, classify, hash)) continue;
      if (may_lay_out && !g.has_hash()) g.AddHashWords(static_cast<std::int32_t>(i + 1));  // rows below untouched
      if (g.has_hash()) {
        std::uint64_t* const row = g.hash_words() + g.stride * i * W + kHash;
        for (std::size_t w = 0; w < W; ++w) row[g.stride * w] = hash[w];
        continue;
      }
      if (!any_aside.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(aside_mutex);
        if (!aside) aside.Allocate(rows.m * W);
        any_aside.store(true, std::memory_order_release);
      }
      std::copy(hash, hash + W, aside.data() + i * W);
    }
    if (blocks.give_back) {  // its whole pages: those it shares with a block beside it stay
      const char* from = rows.Row(lo);
      const char* to = hi == rows.m ? rows.end : rows.Row(hi);
      ReleasePages(const_cast<char*>(from), static_cast<std::size_t>(to - from));
    }
    return true;
  };
  auto take_blocks = [&](std::uint64_t* hash) {
    try {
      while (!stop.load(std::memory_order_relaxed)) {
        const std::size_t b = next.fetch_add(1, std::memory_order_relaxed);
        if (b >= count) return;
        if (!read_block(b, false, hash)) stop = true;
      }
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
      stop = true;
    }
  };

  std::vector<std::uint64_t> hash(W);
  if (!read_block(0, true, hash.data())) return false;
  // The grid's layout is settled now: the other threads only write words
  // of their own rows, and '#' bits aside.
  std::vector<std::thread> workers;
  const std::size_t extra = std::min<std::size_t>(std::max(blocks.threads, 1u), count) - 1;
  workers.reserve(extra);
  for (std::size_t t = 0; t < extra; ++t) {
    try {
      workers.emplace_back([&take_blocks, W] {
        try {
          std::vector<std::uint64_t> own(W);
          take_blocks(own.data());
        } catch (const std::bad_alloc&) {
          // Its blocks are left to the others.
        }
      });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others read the rest
    }
  }
  take_blocks(hash.data());
  for (std::thread& worker : workers) worker.join();
  if (out_of_memory) throw std::bad_alloc();
  if (stop) return false;
  if (any_aside) {
    g.AddHashWords();
    std::uint64_t* const words = g.hash_words() + kHash;
    const std::uint64_t* const bits = aside.data();
    for (std::size_t at = 0; at < rows.m * W; ++at) words[g.stride * at] |= bits[at];
  }
  return true;
}

}  // namespace kordavin::internal
