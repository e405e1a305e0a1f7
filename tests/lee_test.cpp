// lee_test.cpp - the search: known answers, and the engines against the plain
// waves and against an independent breadth-first reference (reference.h) on
// seeded random grids and on every grid up to ten cells.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "grids.h"
#include "lee.h"
#include "plain_waves.h"
#include "read.h"
#include "reference.h"
#include "write.h"

namespace kordavin {
namespace {

using testing::InstanceText;
using testing::RandomRows;
using testing::ReferenceAnswer;
using testing::Show;

struct Engine {
  const char* name;
  std::function<int(State&)> run;
};

const std::vector<Engine>& FastEngines() {
  static const std::vector<Engine> engines = {{"Lee", Lee}};
  return engines;
}

std::string Answer(const std::function<int(State&)>& engine, const std::string& text) {
  State s;
  ReadText(s, text);
  const int found = engine(s);
  return AnswerText(found, s.V);
}

TEST(Lee, KnownAnswers) {
  struct Case {
    const char* text;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"3 2 01 01 10", "1\n"},                       // two slides via (1, 0)
      {"3 3 000 000 000", "0\n"},                    // down-right onto (2, 2)
      {"3 3 1 1 1", "0\n"},                          // short words: open tails
      {"5 5 00000 11110 00000 01111 00000", "2\n"},  // three slides
      {"3 3 000 111 000", "NO SOLUTION"},            // a wall
      {"3 3 111 101 111", "NO SOLUTION"},            // blocked starts send slides
      {"2 2 00 #0", "0\n"},                          // '#' is no goal, (1, 1) is
      {"2 2 00 ##", "NO SOLUTION"},                  // only '#' in the last row
      {"0 0", "NO SOLUTION"},
      {"0 4", "NO SOLUTION"},
      {"4 0", "NO SOLUTION"},
      {"1 1 0", "NO SOLUTION"},                      // one row: no slide at all
      {"1 2 00", "0\n"},                             // one row: along the row
      {"1 2 0#", "0\n"},                             // left onto (0, 0)
      {"1 2 ##", "NO SOLUTION"},
      {"1 3 1#1", "NO SOLUTION"},
      {"1 3 #1#", "NO SOLUTION"},
      {"2 1 1 0", "0\n"},                            // blocked start slides down
      {"3 1 0 1 0", "NO SOLUTION"},
      {"3 3 0#0 ### 0#0", "0\n"},                    // slides pass over '#'
      {"4 1 0 # # 0", "0\n"},
      {"4 3 000 #1# 0#0 111", "NO SOLUTION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Answer(PlainLee, c.text), c.answer) << "plain waves";
    for (const Engine& e : FastEngines()) EXPECT_EQ(Answer(e.run, c.text), c.answer) << e.name;
  }
}

TEST(Lee, NoStartsLeaveTheWaveAtMinusOne) {
  State s;
  ReadText(s, "3 0");
  EXPECT_EQ(Lee(s), 0);
  EXPECT_EQ(s.V, -1);
}

// Runs the plain waves and `engine` on the same grid and checks that both
// record the same cells, list the last wave in the same order and answer the
// same, and that the answer is the reference's.
void ExpectSameSearch(const std::vector<std::string>& rows, int m, int n, const std::string& context) {
  const std::string text = InstanceText(rows, m, n);
  State plain;
  ReadText(plain, text);
  const int plain_found = PlainLee(plain);
  const std::string expected = ReferenceAnswer(rows, m, n);
  ASSERT_EQ(AnswerText(plain_found, plain.V), expected) << context << Show(rows, m, n);
  for (const Engine& e : FastEngines()) {
    State s;
    ReadText(s, text);
    const int found = e.run(s);
    ASSERT_EQ(AnswerText(found, s.V), expected) << e.name << " " << context << Show(rows, m, n);
    ASSERT_EQ(s.a, plain.a) << e.name << " records differ " << context << Show(rows, m, n);
    ASSERT_EQ(s.L, plain.L) << e.name << " " << context << Show(rows, m, n);
    ASSERT_TRUE(std::equal(s.c2.begin(), s.c2.begin() + s.L, plain.c2.begin(),
                           [](Position x, Position y) { return x.i == y.i && x.j == y.j; }))
        << e.name << " wave order differs " << context << Show(rows, m, n);
  }
}

TEST(Lee, MatchesThePlainWavesOnRandomGrids) {
  const std::uint64_t seed = 20261214;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 6000; ++round) {
    const int m = 1 + static_cast<int>(rng() % 14);
    const int n = 1 + static_cast<int>(rng() % 14);
    const double blocked = static_cast<double>(rng() % 7) / 10.0;
    const double hashed = static_cast<double>(rng() % 4) / 10.0;
    const bool ragged = rng() % 4 == 0;
    const auto rows = RandomRows(rng, m, n, blocked, hashed, ragged);
    ExpectSameSearch(rows, m, n, "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n");
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Lee, MatchesThePlainWavesOnEveryGridUpToTenCells) {
  const char alphabet[] = {'0', '1', '#'};
  for (int m = 1; m <= 10; ++m) {
    for (int n = 1; m * n <= 10; ++n) {
      int count = 1;
      for (int k = 0; k < m * n; ++k) count *= 3;
      for (int code = 0; code < count; ++code) {
        std::vector<std::string> rows(static_cast<std::size_t>(m), std::string(static_cast<std::size_t>(n), '0'));
        for (int k = 0, c = code; k < m * n; ++k, c /= 3) {
          rows[static_cast<std::size_t>(k / n)][static_cast<std::size_t>(k % n)] = alphabet[c % 3];
        }
        ExpectSameSearch(rows, m, n, "");
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace kordavin
