// read.cpp - the sink of ParseInstance that writes bit rows. See read.h.
#include "instance/read.h"

#include <algorithm>
#include <new>

#include "instance/instance_format.h"
#include "instance/parallel_read.h"
#include "kernels/classify.h"
#include "kernels/table.h"
#include "system.h"

namespace kordavin::internal {
namespace {

// Inputs this large (the bytes after the header) are read on every
// processor the process may use, where their rows are laid out regularly
// (parallel_read.h): below, starting the threads costs about what they save.
constexpr std::size_t kRowBlocksFrom = std::size_t{8} << 20;

// ORs `bits` into a row of words, `stride` words apart, at bit offset `col`;
// every set bit must land on a column of the row.
inline void Put(std::uint64_t* row, std::size_t stride, std::size_t col, std::uint64_t bits) {
  if (bits == 0) return;
  const std::size_t w = col >> 6;
  const unsigned off = static_cast<unsigned>(col & 63);
  row[stride * w] |= bits << off;
  if (off != 0 && (bits >> (64 - off)) != 0) row[stride * (w + 1)] |= bits >> (64 - off);
}

struct BitSink {
  Grid& g;
  ByteMasks (*classify)(const char*) = ActiveKernels().classify;
  bool sized = false;

  void Begin(std::int32_t m, std::int32_t n) {
    g.m = m;
    g.n = n;
    sized = true;
    g.Allocate(m, n);
  }

  void Piece(std::int32_t i, std::size_t col, const char* bytes, std::size_t len) {
    while (len > 0) {
      const std::size_t take = std::min<std::size_t>(len, 64);
      const CellMasks cells = ClassifyCells(classify, bytes, take);  // never past the piece
      // The '#' words are made room for at the first '#': a grid without one
      // never asks for their memory, and the rows before hold no '#' bits.
      // Rows past row i hold no word yet while a file is read (sized).
      if (cells.hash != 0) g.AddHashWords(sized ? i + 1 : g.m);
      const std::size_t row = g.stride * static_cast<std::size_t>(i) * g.W;
      Put(g.cells.data() + row + kOpen, g.stride, col, cells.open);
      if (cells.hash != 0) Put(g.hash_words() + row + kHash, g.stride, col, cells.hash);
      bytes += take;
      col += take;
      len -= take;
    }
  }

  // Columns [stored, n) hold no byte of the word: they are open.
  void EndRow(std::int32_t i, std::size_t stored) {
    std::uint64_t* open = g.cells.data() + g.stride * static_cast<std::size_t>(i) * g.W + kOpen;
    const auto n = static_cast<std::size_t>(g.n);
    for (std::size_t col = stored; col < n;) {
      const std::size_t take = std::min<std::size_t>(64 - (col & 63), n - col);
      open[g.stride * (col >> 6)] |= LowBits(static_cast<std::int64_t>(take)) << (col & 63);
      col += take;
    }
  }
};

// Runs `parse(sink)`; a memory failure anywhere in it, the read buffer's
// included, becomes a Failure naming the input file.
template <class Parse>
Grid ReadWith(const std::string& name, Parse parse) {
  Grid g;
  BitSink sink{g};
  try {
    parse(sink);
  } catch (const std::bad_alloc&) {
    if (sink.sized) throw DoesNotFit(name, g.m, g.n);
    throw Failure(name, "not enough memory to read it");
  }
  return g;
}

}  // namespace

Grid Read(const char* path, unsigned threads) {
  return ReadWith(path, [path, threads](BitSink& sink) {
    ReadFile(path, [&sink, threads](Input& in) {
      const auto [m, n] = ParseHeader(in, sink);
      if (std::int64_t{m} * n == 0) return;
      const std::string_view rest = in.Rest();
      const unsigned use = rest.size() < kRowBlocksFrom ? 1 : threads != 0 ? threads : ProcessorsToUse();
      if (use >= 2) {
        if (ReadRegularRows(rest, sink.g, {.threads = use, .give_back = in.mapped()})) return;
        sink.g.cells = Plane();  // not laid out a row a line: read again, on this thread
        sink.Begin(m, n);
      }
      ParseRows(in, sink, m, n);
    });
  });
}

Grid ReadUnmapped(const char* path) {
  return ReadWith(path, [path](BitSink& sink) {
    ReadFile(
        path, [&sink](Input& in) { ParseInstance(in, sink); }, false);
  });
}

Grid ReadStream(std::FILE* file, const std::string& name) {
  return ReadWith(name, [file, &name](BitSink& sink) {
    Input in(file, name);
    ParseInstance(in, sink);
  });
}

Grid ReadText(std::string_view text, std::int64_t max_padded_cells, const std::string& name) {
  return ReadWith(name, [&](BitSink& sink) {
    Input in(text, name);
    in.set_max_padded_cells(max_padded_cells);
    ParseInstance(in, sink);
  });
}

void WriteRow(Grid& grid, std::int32_t i, std::string_view cells) {
  const std::size_t row = grid.stride * static_cast<std::size_t>(i) * grid.W;
  for (std::size_t w = 0; w < grid.W; ++w) {
    grid.cells.data()[row + grid.stride * w + kOpen] = 0;
    if (grid.has_hash()) grid.hash_words()[row + grid.stride * w + kHash] = 0;
  }
  BitSink sink{grid};
  const std::size_t stored = std::min(cells.size(), static_cast<std::size_t>(grid.n));
  sink.Piece(i, 0, cells.data(), stored);
  sink.EndRow(i, stored);
}

}  // namespace kordavin::internal
