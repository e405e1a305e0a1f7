// lee_test.cpp - the search engines: known answers, then every engine held to
// the plain waves and to an independent breadth-first reference (reference.h)
// on seeded random grids, at widths around the word size and the group of
// four words, and on every grid up to ten cells. The per-cell swept search
// must match the plain waves record for record; the program's engine, in
// every form of tests/engine_forms.h and with its whole state checked after
// every wave, must match the answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_read.h"
#include "engine_forms.h"
#include "grids.h"
#include "plain_waves.h"
#include "reference.h"
#include "search/lee.h"
#include "swept_lee.h"

namespace kordavin::internal {
namespace {

using testing::BitAnswer;
using testing::ByteAnswer;
using testing::InstanceText;
using testing::RandomRows;
using testing::ReferenceAnswer;
using testing::Show;

struct Engine {
  std::string name;
  std::function<std::string(const std::string&)> answer;
};

// Every engine whose answer must equal the plain waves': the byte-grid
// searches, and each form of the program's engine, verified wave by wave.
const std::vector<Engine>& Engines() {
  static const std::vector<Engine> engines = [] {
    std::vector<Engine> all = {{"plain waves", ByteAnswer<PlainLee>}, {"per-cell swept", ByteAnswer<SweptLee>}};
    for (const testing::EngineForm& form : testing::EngineForms()) {
      const LeeOptions options = testing::Verified(form.options);
      all.push_back({std::string("Lee, ") + form.name, [options, set = form.kernels](const std::string& t) {
                       const ScopedKernels kernels(set);
                       return BitAnswer(t, options);
                     }});
    }
    return all;
  }();
  return engines;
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
      {"1 1 0", "NO SOLUTION"},  // one row: no slide at all
      {"1 2 00", "0\n"},         // one row: along the row
      {"1 2 0#", "0\n"},         // left onto (0, 0)
      {"1 2 ##", "NO SOLUTION"},
      {"1 3 1#1", "NO SOLUTION"},
      {"1 3 #1#", "NO SOLUTION"},
      {"1 70 1", "0\n"},   // short word, second word open
      {"2 1 1 0", "0\n"},  // blocked start slides down
      {"3 1 0 1 0", "NO SOLUTION"},
      {"3 3 0#0 ### 0#0", "0\n"},  // slides pass over '#'
      {"4 1 0 # # 0", "0\n"},
      {"4 3 000 #1# 0#0 111", "NO SOLUTION"},
      {"3 3 #1# 1#1 #1#", "NO SOLUTION"},  // '#' starts slide, but '#' is no goal
      {"2 2 #1 10", "0\n"},                // only the '#' start reaches (1, 1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const Engine& e : Engines()) EXPECT_EQ(e.answer(c.text), c.answer) << e.name;
  }
}

// A front of many groups in a row (more than the 8 of a word of group bits
// that the bit rows' dense-group branch takes whole), each of whose slides
// leaves its group diagonally for a group that holds no front and has no
// carries in: the pass must visit that neighbour, across the boundary of
// two words of group bits too (groups 63 and 64). Each of nine corridors:
// down from the start row at a group's far end, along row 2 to X at the
// group's edge (the front of wave 2 is the corridor: no slide is in flight
// near the edge), diagonally onto Y in the next group; from one Y in turn,
// down onto the goal: 4 slides. Mirrored, the same to the left.
TEST(Lee, DiagonalsLeaveADenseFrontForEmptyGroups) {
  constexpr std::size_t n = 256 * 81 + 8;
  for (const bool right : {true, false}) {
    for (std::size_t goal = 0; goal < 9; ++goal) {
      std::vector<std::string> rows(5, std::string(n, '1'));  // blocked starts send slides too
      for (std::size_t k = 0; k < 9; ++k) {
        // Groups 47, 49, .. 63 (rightwards) or 64, 66, .. 80 (leftwards).
        const std::size_t group = right ? 47 + 2 * k : 64 + 2 * k;
        const std::size_t x = right ? 256 * group + 255 : 256 * group, down = right ? x - 245 : x + 245;
        const std::size_t y = right ? x + 1 : x - 1;
        rows[1][down] = '0';
        for (std::size_t j = std::min(x, down); j <= std::max(x, down); ++j) rows[2][j] = '0';
        rows[3][y] = '0';
        if (k == goal) rows[4][y] = '0';
      }
      const std::string text = InstanceText(rows, 5, static_cast<int>(n));
      SCOPED_TRACE(std::string(right ? "to the right" : "to the left") + ", the goal below corridor " +
                   std::to_string(goal));
      EXPECT_EQ(ByteAnswer<PlainLee>(text), "3\n");
      for (const Engine& e : Engines()) EXPECT_EQ(e.answer(text), "3\n") << e.name;
    }
  }
}

// The search from the last row starts from its stopping places only; its
// start left the group bits of every group of the row in the front's
// summary, and a per-cell first wave cleared only the words of group bits
// that held a stopping place: on rows of more than 64 groups, the next
// wave's summary was not zero (the whole-state check caught it). Walls
// with one gap and short corridors make the first row's search take
// several waves, so that the last row's runs beside it.
TEST(Lee, TheLastRowsStartLeavesNoStaleGroupBits) {
  constexpr std::size_t n = 256 * 66;
  for (const std::size_t column : {std::size_t{45}, n - 5}) {
    std::vector<std::string> rows(6, std::string(n, '1'));
    const std::size_t gap = column - 40;
    rows[1][gap] = rows[3][gap + 20] = rows[5][column] = '0';
    for (std::size_t j = gap; j <= gap + 20; ++j) rows[2][j] = '0';
    for (std::size_t j = gap + 20; j <= column; ++j) rows[4][j] = '0';
    const std::string text = InstanceText(rows, 6, static_cast<int>(n));
    SCOPED_TRACE(column);
    for (const Engine& e : Engines()) EXPECT_EQ(e.answer(text), "4\n") << e.name;
  }
}

// A slide to the left along a row crosses into the word before and stops at
// once, at that word's last column (63): the per-cell step took its run of
// no cells there with a shift by 64 (undefined; the sanitizers caught it).
// Row 2 is open from column 64 to the end, its column 63 blocked; the start
// reaches it down the last column, and the slide along row 2 stops at 64.
// From (2, 64) the goal (3, 63) is one slide away down and to the left.
TEST(Lee, ALeftSlideStoppedAtAWordsLastColumn) {
  constexpr int n = 130;
  std::vector<std::string> rows(4, std::string(n, '1'));
  rows[1][n - 1] = '0';
  for (int j = 64; j < n; ++j) rows[2][static_cast<std::size_t>(j)] = '0';
  rows[3][63] = '0';
  const std::string text = InstanceText(rows, 4, n);
  for (const Engine& e : Engines()) EXPECT_EQ(e.answer(text), "2\n") << e.name;
}

TEST(Lee, NoStartsLeaveTheWaveAtMinusOne) {
  ByteGrid s;
  ReadBytesText(s, "3 0");
  EXPECT_EQ(SweptLee(s), 0);
  EXPECT_EQ(s.V, -1);
  const Answer answer = testing::BitSearch("3 0", {});
  EXPECT_FALSE(answer.found);
  EXPECT_EQ(answer.V, -1);
}

// The swept search records the same cells as the plain waves, and lists the
// last wave in the same order; every engine gives the reference's answer.
void ExpectSameSearch(const std::vector<std::string>& rows, int m, int n, const std::string& context) {
  const std::string text = InstanceText(rows, m, n);
  const std::string expected = ReferenceAnswer(rows, m, n);
  ByteGrid plain, swept;
  ReadBytesText(plain, text);
  ReadBytesText(swept, text);
  const int plain_found = PlainLee(plain);
  const int swept_found = SweptLee(swept);
  ASSERT_EQ(AnswerText({plain_found != 0, plain.V}), expected) << context << Show(rows, m, n);
  ASSERT_EQ(AnswerText({swept_found != 0, swept.V}), expected) << context << Show(rows, m, n);
  ASSERT_EQ(swept.a, plain.a) << "records differ " << context << Show(rows, m, n);
  ASSERT_EQ(swept.L, plain.L) << context << Show(rows, m, n);
  ASSERT_TRUE(std::equal(swept.c2.begin(), swept.c2.begin() + swept.L, plain.c2.begin(),
                         [](Position x, Position y) { return x.i == y.i && x.j == y.j; }))
      << "wave order differs " << context << Show(rows, m, n);
  for (const Engine& e : Engines()) {
    std::string answer;
    try {
      answer = e.answer(text);
    } catch (const std::logic_error& broken) {
      FAIL() << e.name << ": " << broken.what() << "\n" << context << Show(rows, m, n);
    }
    ASSERT_EQ(answer, expected) << e.name << " " << context << Show(rows, m, n);
  }
}

TEST(Lee, MatchesThePlainWavesOnRandomGrids) {
  const std::uint64_t seed = 20261214;
  std::mt19937_64 rng(seed);
  const int wide[] = {63, 64, 65, 127, 128, 129};
  for (int round = 0; round < 8000; ++round) {
    const bool is_wide = round % 4 == 3;
    const int m = 1 + static_cast<int>(rng() % (is_wide ? 10 : 16));
    const int n = is_wide ? wide[rng() % std::size(wide)] : 1 + static_cast<int>(rng() % 16);
    const double blocked = static_cast<double>(rng() % 7) / 10.0;
    const double hashed = static_cast<double>(rng() % 5) / 10.0;
    const bool ragged = rng() % 4 == 0;
    const auto rows = RandomRows(rng, m, n, blocked, hashed, ragged);
    ExpectSameSearch(rows, m, n, "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n");
    if (HasFatalFailure()) return;
  }
}

// Rows of several groups of four words, around the group size: slides and
// fills that cross from one group into the next, and a last group that is
// only partly in the row.
TEST(Lee, MatchesThePlainWavesOnWideGrids) {
  const std::uint64_t seed = 4096;
  std::mt19937_64 rng(seed);
  const int wide[] = {191, 192, 193, 255, 256, 257, 319, 320, 321, 447, 448, 449, 513};
  for (int round = 0; round < 1500; ++round) {
    // Dense enough that paths wind, so that one lost slide changes answers.
    const int m = 2 + static_cast<int>(rng() % 60);
    const int n = wide[rng() % std::size(wide)];
    const double blocked = static_cast<double>(3 + rng() % 4) / 10.0;
    const double hashed = rng() % 4 == 0 ? 0.2 : 0.0;  // mostly without '#', where AVX2 may serve
    const bool ragged = rng() % 4 == 0;
    auto rows = RandomRows(rng, m, n, blocked, hashed, ragged);
    if (round % 3 == 0) {  // open cells on one colour of a checkerboard: every slide is diagonal
      for (int i = 0; i < m; ++i) {
        for (std::size_t j = static_cast<std::size_t>(i + 1) % 2; j < rows[static_cast<std::size_t>(i)].size();
             j += 2) {
          rows[static_cast<std::size_t>(i)][j] = '1';
        }
      }
    }
    ExpectSameSearch(rows, m, n, "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n");
    if (HasFatalFailure()) return;
  }
}

// Tall grids rich in '#': many waves, slides over long runs of '#'.
TEST(Lee, MatchesThePlainWavesOnTallHashGrids) {
  const std::uint64_t seed = 99;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 400; ++round) {
    const int m = 20 + static_cast<int>(rng() % 60);
    const int n = 1 + static_cast<int>(rng() % 70);
    const auto rows = RandomRows(rng, m, n, 0.25 + static_cast<double>(rng() % 3) / 10.0, 0.5, false);
    ExpectSameSearch(rows, m, n, "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n");
    if (HasFatalFailure()) return;
  }
}

// Every grid of '0', '1' and '#' up to KORDAVIN_EXHAUSTIVE_CELLS cells: 10
// in plain builds, 9 under valgrind and the sanitizers (a third of the
// grids, where each costs ten times as much or more).
#ifndef KORDAVIN_EXHAUSTIVE_CELLS
#define KORDAVIN_EXHAUSTIVE_CELLS 10
#endif

TEST(Lee, MatchesThePlainWavesOnEverySmallGrid) {
  testing::ForEverySmallGrid(KORDAVIN_EXHAUSTIVE_CELLS, [](const std::vector<std::string>& rows, int m, int n) {
    ExpectSameSearch(rows, m, n, "");
    return !::testing::Test::HasFatalFailure();
  });
}

}  // namespace
}  // namespace kordavin::internal
