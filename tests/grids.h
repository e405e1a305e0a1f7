// grids.h - grid text helpers and engine runners shared by the tests.
#pragma once

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_read.h"
#include "instance/read.h"
#include "programs/answer_file.h"
#include "search/lee.h"

namespace kordavin::internal::testing {

// The answer file's text from a search on a byte grid (plain or swept).
template <int (*Search)(ByteGrid&)>
std::string ByteAnswer(const std::string& text) {
  ByteGrid s;
  ReadBytesText(s, text);
  const int found = Search(s);
  return AnswerText({found != 0, s.V});
}

// The program's engine with the given options on the instance `text`.
inline Answer BitSearch(const std::string& text, const LeeOptions& options) {
  Grid grid = ReadText(text);
  SearchMemory memory(grid.m, grid.n, options);
  return Lee(grid, memory, options).answer;
}

// The answer file's text from the program's engine with the given options.
inline std::string BitAnswer(const std::string& text, const LeeOptions& options) {
  return AnswerText(BitSearch(text, options));
}

// The instance text "m n" and the row words, one per line.
inline std::string InstanceText(const std::vector<std::string>& rows, int m, int n) {
  std::string text = std::to_string(m) + " " + std::to_string(n) + "\n";
  for (const std::string& r : rows) text += r + "\n";
  return text;
}

// Printable form of a grid for failure messages (NUL bytes shown as '.').
inline std::string Show(const std::vector<std::string>& rows, int m, int n) {
  std::string out = std::to_string(m) + " x " + std::to_string(n) + ":\n";
  for (const std::string& r : rows) {
    for (char c : r) out += c == '\0' ? '.' : c;
    out += '\n';
  }
  return out;
}

// A random grid: cells '1' with probability `blocked`, '#' with `hashed`,
// otherwise '0' or, now and then, another open byte (NUL included). With
// `ragged`, row words are cut short or run long at random.
inline std::vector<std::string> RandomRows(std::mt19937_64& rng, int m, int n, double blocked, double hashed,
                                           bool ragged) {
  std::uniform_real_distribution<double> u(0, 1);
  const char others[] = {'a', '\0', '2', '~', '\x7f', '\xff'};
  std::vector<std::string> rows;
  for (int i = 0; i < m; ++i) {
    int len = n;
    if (ragged) len = 1 + static_cast<int>(rng() % static_cast<unsigned>(n + 3));
    std::string r;
    for (int j = 0; j < len; ++j) {
      double x = u(rng);
      if (x < blocked) r += '1';
      else if (x < blocked + hashed) r += '#';
      else if (u(rng) < 0.1) r += others[rng() % sizeof others];
      else r += '0';
    }
    rows.push_back(r);
  }
  return rows;
}

// Calls visit(rows, m, n) for every grid of '0', '1' and '#' of up to
// `cells` cells, until it returns false.
template <class Visit>
void ForEverySmallGrid(int cells, Visit visit) {
  const char alphabet[] = {'0', '1', '#'};
  for (int m = 1; m <= cells; ++m) {
    for (int n = 1; m * n <= cells; ++n) {
      int count = 1;
      for (int k = 0; k < m * n; ++k) count *= 3;
      for (int code = 0; code < count; ++code) {
        std::vector<std::string> rows(static_cast<std::size_t>(m), std::string(static_cast<std::size_t>(n), '0'));
        for (int k = 0, c = code; k < m * n; ++k, c /= 3) {
          rows[static_cast<std::size_t>(k / n)][static_cast<std::size_t>(k % n)] = alphabet[c % 3];
        }
        if (!visit(rows, m, n)) return;
      }
    }
  }
}

// A hook between waves (LeeOptions::between_waves) that counts its calls
// and throws std::runtime_error at call `stop_at` (0: never).
struct CountingCheck final : WaveCheck {
  int calls = 0, stop_at = 0;
  void Check() override {
    if (++calls == stop_at) throw std::runtime_error("stopped");
  }
};

}  // namespace kordavin::internal::testing
