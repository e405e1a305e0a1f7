// instance_format.h - the instance's token rules, independent of how the
// grid is stored.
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
// Row words are scanned with the kernel table's word_length (kernels/table.h).
// Cost: one pass over the input (input.h); O(input size) time.
// Tested by tests/read_test.cpp (token rules and every error) and fuzzed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "basics.h"
#include "instance/input.h"
#include "kernels/classify.h"
#include "kernels/table.h"

namespace kordavin::internal {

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
    throw Failure(in.name(),
                  std::string(what) + " " + (negative ? "-" : "") + digits + " is outside the signed 32-bit range");
  }
  return static_cast<std::int32_t>(value);
}

// The Failure, naming `name`, for a grid size that is negative or over
// `max_padded_cells` (m times n rounded up to a multiple of 64); none else.
inline void CheckGridSize(const std::string& name, std::int32_t m, std::int32_t n,
                          std::int64_t max_padded_cells = kMaxPaddedCells) {
  if (m < 0 || n < 0) {
    throw Failure(name, "the grid size " + std::to_string(m) + " x " + std::to_string(n) + " is negative");
  }
  if (std::int64_t{m} * ((std::int64_t{n} + 63) / 64 * 64) > max_padded_cells) {
    throw Failure(name, "the grid of " + std::to_string(m) + " x " + std::to_string(n) +
                            " cells is larger than the maximum: m times n rounded up to a "
                            "multiple of 64 must not exceed " +
                            std::to_string(max_padded_cells));
  }
}

// The header, "M N", checked and handed to the sink (Begin); returns the
// size.
template <class Sink>
std::pair<std::int32_t, std::int32_t> ParseHeader(Input& in, Sink& sink) {
  const std::int32_t m = ReadInt(in, "the number of rows");
  const std::int32_t n = ReadInt(in, "the number of columns");
  CheckGridSize(in.name(), m, n, in.max_padded_cells());
  sink.Begin(m, n);
  return {m, n};
}

// The M row words after the header, for a grid of m x n cells (neither 0).
template <class Sink>
void ParseRows(Input& in, Sink& sink, std::int32_t m, std::int32_t n) {
  const auto width = static_cast<std::size_t>(n);
  const auto word_length = ActiveKernels().word_length;
  for (std::int32_t i = 0; i < m; ++i) {
    if (!in.SkipSpace()) {
      throw Failure(in.name(), "expected " + std::to_string(m) + " rows, found " + std::to_string(i));
    }
    std::size_t stored = 0;
    for (;;) {
      std::string_view w = in.Window();
      if (w.empty()) break;
      const std::size_t k = word_length(w.data(), w.size());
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

template <class Sink>
void ParseInstance(Input& in, Sink& sink) {
  const auto [m, n] = ParseHeader(in, sink);
  if (std::int64_t{m} * n != 0) ParseRows(in, sink, m, n);
}

}  // namespace kordavin::internal
