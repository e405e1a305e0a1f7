// input.h - the instance's token rules, independent of how the grid is stored.
//
// ParseInstance reads "M N" and then M row words, exactly as formatted
// extraction of a text stream in the C locale would:
//   - whitespace is the six bytes ' ', '\t', '\n', '\v', '\f', '\r';
//   - a number is optional whitespace, an optional '+' or '-' directly before
//     one or more decimal digits; it ends at the first non-digit, which stays
//     in the input (so "3x" reads 3 and leaves "x" as the next token);
//   - a row word is a maximal run of non-whitespace bytes (NUL included).
// Anything after the M-th row word is not read. With M = 0 or N = 0 the grid
// is empty and no row word is read.
//
// Errors (thrown as Failure naming the input file): a missing number, one
// that is not a decimal integer or lies outside the signed 32-bit range, a
// negative size, a grid over kMaxPaddedCells, fewer than M row words, and a read
// error reported by the system.
//
// The sink receives only what it keeps: Begin(m, n) once (it may allocate and
// throw), then for each row Piece(i, col, bytes, len) for its first N bytes,
// possibly in several pieces, then EndRow(i, stored). Bytes beyond column
// N - 1 are skipped in the buffer and never copied, so a row word of any
// length is read in bounded memory.
//
// Cost: one pass over the file through a 1 MiB buffer; O(file size) time.
// Tested by tests/read_test.cpp (token rules and every error) and fuzzed.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "basics.h"

namespace kordavin {

// Largest accepted grid, in padded cells: m times n rounded up to a multiple
// of 64, since every row takes whole 64-bit words. The program keeps at most
// 8 bits per padded cell, so the largest grid needs 16 GiB.
inline constexpr std::int64_t kMaxPaddedCells = std::int64_t{1} << 34;

inline constexpr std::array<bool, 256> kIsSpace = [] {
  std::array<bool, 256> t{};
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

inline bool IsSpace(char c) { return kIsSpace[static_cast<unsigned char>(c)]; }

// Length of the run of non-whitespace bytes at the start of p[0, len).
inline std::size_t WordLengthPortable(const char* p, std::size_t len) {
  std::size_t k = 0;
  while (k < len && !IsSpace(p[k])) ++k;
  return k;
}

// The same, 16 bytes at a time with SSE2, which every x86-64 processor has.
inline std::size_t WordLength(const char* p, std::size_t len) {
#if defined(__SSE2__)
  std::size_t k = 0;
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i four = _mm_set1_epi8(4);  // '\t' .. '\r' is 9 .. 13
  for (; k + 16 <= len; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i t = _mm_sub_epi8(x, tab);  // 0 .. 4 for '\t' .. '\r'
    const __m128i ws = _mm_or_si128(_mm_cmpeq_epi8(x, space), _mm_cmpeq_epi8(_mm_min_epu8(t, four), t));
    const int mask = _mm_movemask_epi8(ws);
    if (mask != 0) return k + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  return k + WordLengthPortable(p + k, len - k);
#else
  return WordLengthPortable(p, len);
#endif
}

// The input bytes: a string in memory, or a file read in large chunks.
class Input {
 public:
  explicit Input(std::string_view text, std::string name = kInputFile)
      : name_(std::move(name)), p_(text.data()), end_(text.data() + text.size()) {}

  Input(std::FILE* file, std::string name)
      : name_(std::move(name)), file_(file), buffer_(kChunk) {}

  const std::string& name() const { return name_; }

  // The largest grid accepted, in padded cells; lowered by the fuzz targets
  // so that their inputs cannot ask for gigabytes.
  std::int64_t max_padded_cells() const { return max_padded_cells_; }
  void set_max_padded_cells(std::int64_t cells) { max_padded_cells_ = cells; }

  // The unread bytes of the current chunk; empty only at the end of input.
  std::string_view Window() {
    if (p_ == end_) Refill();
    return {p_, static_cast<std::size_t>(end_ - p_)};
  }
  void Consume(std::size_t count) { p_ += count; }

  // Next byte as 0..255, or -1 at the end of input.
  int Peek() {
    if (p_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(*p_);
  }

  // Skips whitespace; false at the end of input.
  bool SkipSpace() {
    for (;;) {
      std::string_view w = Window();
      if (w.empty()) return false;
      std::size_t k = 0;
      while (k < w.size() && IsSpace(w[k])) ++k;
      Consume(k);
      if (k < w.size()) return true;
    }
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  bool Refill() {
    if (file_ == nullptr) return false;
    std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (got == 0 && std::ferror(file_)) {
      throw Failure(name_, std::string("cannot read: ") + std::strerror(errno));
    }
    p_ = buffer_.data();
    end_ = p_ + got;
    return got > 0;
  }

  std::string name_;
  std::int64_t max_padded_cells_ = kMaxPaddedCells;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
};

// Runs `read(in)` on an Input over the file `path`, which is closed after;
// a file that cannot be opened is a Failure naming it.
template <class Read>
void ReadFile(const char* path, Read&& read) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) throw Failure(path, std::string("cannot open: ") + std::strerror(errno));
  Input in(file.get(), path);
  read(in);
}

// How the byte at the read position looks in an error message.
inline std::string Describe(int c) {
  if (c < 0) return "end of file";
  if (c > 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
  char hex[16];
  std::snprintf(hex, sizeof hex, "byte 0x%02x", c);
  return hex;
}

// Reads one number by the rules above. `what` names it in error messages.
inline std::int32_t ReadInt(Input& in, const char* what) {
  auto expected = [what] { return std::string("expected ") + what + " (a decimal integer), found "; };
  if (!in.SkipSpace()) throw Failure(in.name(), expected() + "end of file");
  bool negative = false;
  int c = in.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Consume(1);
    c = in.Peek();
  }
  if (c < '0' || c > '9') throw Failure(in.name(), expected() + Describe(c));
  // Accumulate in 64 bits, saturating well past the 32-bit range, so that
  // any digit count can be consumed without overflow.
  std::int64_t value = 0;
  std::string digits;
  for (; c >= '0' && c <= '9'; c = in.Peek()) {
    if (digits.size() < 24) digits.push_back(static_cast<char>(c));
    value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 40);
    in.Consume(1);
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) {
    if (digits.size() == 24) digits += "...";
    throw Failure(in.name(), std::string(what) + " " + (negative ? "-" : "") +
                                 digits + " is outside the signed 32-bit range");
  }
  return static_cast<std::int32_t>(value);
}

template <class Sink>
void ParseInstance(Input& in, Sink& sink) {
  const std::int32_t m = ReadInt(in, "the number of rows");
  const std::int32_t n = ReadInt(in, "the number of columns");
  if (m < 0 || n < 0) {
    throw Failure(in.name(), "the grid size " + std::to_string(m) + " x " +
                                 std::to_string(n) + " is negative");
  }
  const std::int64_t cells = std::int64_t{m} * n;
  if (std::int64_t{m} * ((std::int64_t{n} + 63) / 64 * 64) > in.max_padded_cells()) {
    throw Failure(in.name(), "the grid of " + std::to_string(m) + " x " + std::to_string(n) +
                                 " cells is larger than the maximum: m times n rounded up to a "
                                 "multiple of 64 must not exceed " +
                                 std::to_string(in.max_padded_cells()));
  }
  sink.Begin(m, n);
  if (cells == 0) return;
  const auto width = static_cast<std::size_t>(n);
  for (std::int32_t i = 0; i < m; ++i) {
    if (!in.SkipSpace()) {
      throw Failure(in.name(), "expected " + std::to_string(m) + " rows, found " +
                                   std::to_string(i));
    }
    std::size_t stored = 0;
    for (;;) {
      std::string_view w = in.Window();
      if (w.empty()) break;
      const std::size_t k = WordLength(w.data(), w.size());
      if (stored < width) {
        std::size_t take = std::min(k, width - stored);
        sink.Piece(i, stored, w.data(), take);
        stored += take;
      }
      in.Consume(k);
      if (k < w.size()) break;  // the word ended inside this chunk
    }
    sink.EndRow(i, stored);
  }
}

}  // namespace kordavin
