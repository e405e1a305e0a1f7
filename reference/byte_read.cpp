// byte_read.cpp - the byte-grid sink of ParseInstance and the list
// allocation. See byte_read.h for the contract.
#include "byte_read.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "instance/instance_format.h"

namespace kordavin::internal {
namespace {

struct GridSink {
  ByteGrid& s;
  void Begin(std::int32_t m, std::int32_t n) {
    s.m = m;
    s.n = n;
    // Cells a word does not reach stay 0: open, as the format promises.
    s.a.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), 0);
  }
  void Piece(std::int32_t i, std::size_t col, const char* bytes, std::size_t len) {
    std::memcpy(&s.cell(i, static_cast<std::int32_t>(col)), bytes, len);
  }
  void EndRow(std::int32_t, std::size_t) {}
};

// Every wave appends only cells that are neither '1' nor '#', each at most
// once per wave, and the first list holds the n starts.
void AllocateSearch(ByteGrid& s) {
  const auto recordable =
      static_cast<std::size_t>(std::count_if(s.a.begin(), s.a.end(), [](char c) { return c != '1' && c != '#'; }));
  const std::size_t capacity = std::max(recordable, static_cast<std::size_t>(s.n));
  s.swept.assign(s.a.size(), 0);
  s.c1.assign(capacity, Position{0, 0});
  s.c2.assign(capacity, Position{0, 0});
  s.K = s.L = 0;
  s.V = -1;
}

void ReadFrom(ByteGrid& s, Input& in) {
  GridSink sink{s};
  try {
    ParseInstance(in, sink);
    AllocateSearch(s);
  } catch (const std::bad_alloc&) {
    const Failure failure = DoesNotFit(in.name(), s.m, s.n);
    s = ByteGrid{};
    throw failure;
  }
}

}  // namespace

void ReadBytes(ByteGrid& s, const char* path) {
  ReadFile(path, [&s](Input& in) { ReadFrom(s, in); });
}

void ReadBytesText(ByteGrid& s, std::string_view text) {
  Input in(text);
  ReadFrom(s, in);
}

}  // namespace kordavin::internal
