// narrow_test.cpp - the narrow grids' engine (search/narrow.h) beyond the
// answers that every engine comparison checks (lee_test.cpp runs it as
// the shipped form on every grid there up to 64 columns): the fronts it
// tells, cell for cell the wide engine's; its goal; and tall grids up to
// its last row count, where its passes jump between rows far apart,
// against the plain waves.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "byte_read.h"
#include "grids.h"
#include "instance/read.h"
#include "plain_waves.h"
#include "reference.h"
#include "search/lee.h"
#include "search/narrow.h"

namespace kordavin::internal {
namespace {

using testing::InstanceText;
using testing::RandomRows;
using testing::Show;

// Every front told, as (count, row) -> cells.
class Fronts : public FrontSink {
 public:
  void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) override {
    EXPECT_EQ(w, 0);
    cells[{count, i}] |= bits;
  }
  std::map<std::pair<std::int32_t, std::int64_t>, std::uint64_t> cells;
};

// Whether some cell of the front told with `count` lies one slide from
// `to` (a slide over open cells, read cell by cell on the grid).
bool OneSlideFrom(const Grid& grid, const Fronts& fronts, std::int32_t count, Position to) {
  const int steps[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
  for (const auto& step : steps) {
    // Walk back from `to` against the step, over open cells.
    std::int64_t i = to.i - step[0], j = to.j - step[1];
    for (; i >= 0 && i < grid.m && j >= 0 && j < grid.n; i -= step[0], j -= step[1]) {
      const auto front = fronts.cells.find({count, i});
      if (front != fronts.cells.end() && (front->second & Grid::BitOf(j))) return true;
      if (!grid.Open(i, j)) break;  // a blocked start still sends its slides
    }
  }
  return false;
}

TEST(Narrow, TellsTheWideEnginesFrontsAndALastRowGoal) {
  const std::uint64_t seed = 515;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 3000; ++round) {
    const int m = 2 + static_cast<int>(rng() % 40);
    const int n = 1 + static_cast<int>(rng() % 64);
    const auto rows = RandomRows(rng, m, n, static_cast<double>(rng() % 6) / 10.0,
                                 static_cast<double>(rng() % 3) / 10.0, rng() % 4 == 0);
    const std::string context =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n" + Show(rows, m, n);
    const std::string text = InstanceText(rows, m, n);
    Grid grid = ReadText(text);
    ASSERT_TRUE(NarrowFits(grid)) << context;
    Fronts narrow, wide;
    Plane memory = NarrowMemory(grid.m);
    const LeeResult by_narrow = NarrowLee(grid, memory, &narrow);
    const LeeOptions wide_options{.narrow = false, .ends = Ends::kFirstRow};
    SearchMemory wide_memory(grid.m, grid.n, wide_options);
    const LeeResult by_wide = Lee(grid, wide_memory, wide_options, {.first = &wide, .last = {}});
    ASSERT_EQ(AnswerText(by_narrow.answer), AnswerText(by_wide.answer)) << context;
    ASSERT_EQ(by_narrow.answer.V, by_wide.answer.V) << context;
    ASSERT_EQ(narrow.cells, wide.cells) << context;
    ASSERT_EQ(by_narrow.goal.has_value(), by_narrow.answer.found) << context;
    if (by_narrow.goal) {
      // A cell of the last row that a slide may stop on, and one slide
      // from a cell of the last front told (count V), or a start.
      const Position goal = *by_narrow.goal;
      ASSERT_EQ(goal.i, m - 1) << context;
      ASSERT_TRUE(grid.Open(goal.i, goal.j) && !grid.Hash(goal.i, goal.j)) << context;
      ASSERT_TRUE(OneSlideFrom(grid, narrow, by_narrow.answer.V, goal)) << context;
    }
  }
}

// Grids of up to kNarrowRows rows: a corridor that winds down the rows (a
// wave a row), open columns beside walls (fronts at the top and the bottom
// at once, so that the passes jump across the grid), and sparse random
// cells with '#'.
std::vector<std::string> TallRows(const std::string& family, std::mt19937_64& rng, int m, int n) {
  std::vector<std::string> rows(static_cast<std::size_t>(m), std::string(static_cast<std::size_t>(n), '0'));
  for (int i = 0; i < m; ++i) {
    std::string& row = rows[static_cast<std::size_t>(i)];
    if (family == "corridor" && i % 2 == 1) {
      row.assign(static_cast<std::size_t>(n), '1');
      row[i % 4 == 1 ? static_cast<std::size_t>(n - 1) : 0] = '0';
    } else if (family == "columns") {
      // Column 0 open all the way; the rest walled every third row with a
      // gap that moves, so that the waves go on near the top and the bottom.
      if (i % 3 == 2) {
        for (int j = 1; j < n; ++j) row[static_cast<std::size_t>(j)] = '1';
        row[static_cast<std::size_t>(1 + (i / 3) % std::max(1, n - 1))] = '0';
        if (n > 2) row[1] = '1';
      }
    } else if (family == "random") {
      for (char& c : row) {
        const std::uint64_t x = rng() % 100;
        c = x < 45 ? '1' : x < 50 ? '#' : '0';
      }
    }
  }
  return rows;
}

TEST(Narrow, MatchesThePlainWavesOnTallGrids) {
  const std::uint64_t seed = 16383;
  std::mt19937_64 rng(seed);
  const int heights[] = {65, 1000, static_cast<int>(kNarrowRows)};
  for (const std::string family : {"corridor", "columns", "random"}) {
    for (const int m : heights) {
      for (const int n : {2, 3, 63, 64}) {
        const auto rows = TallRows(family, rng, m, n);
        const std::string text = InstanceText(rows, m, n);
        ByteGrid plain;
        ReadBytesText(plain, text);
        const int found = PlainLee(plain);
        const Grid grid = ReadText(text);
        ASSERT_TRUE(NarrowFits(grid));
        Plane memory = NarrowMemory(grid.m);
        const LeeResult narrow = NarrowLee(grid, memory);
        ASSERT_EQ(AnswerText(narrow.answer), AnswerText({found != 0, plain.V}))
            << "seed " << seed << ", " << family << " " << m << " x " << n << "\n"
            << Show(rows, m, n);
      }
    }
  }
}

TEST(Narrow, TakesOneWordRowsUpToItsRowCount) {
  struct Case {
    std::int32_t m, n;
    bool fits;
  };
  const Case cases[] = {{0, 1, true},
                        {1, 64, true},
                        {static_cast<std::int32_t>(kNarrowRows), 64, true},
                        {static_cast<std::int32_t>(kNarrowRows) + 1, 1, false},
                        {3, 65, false},
                        {3, 0, false}};
  for (const Case& c : cases) {
    Grid grid;
    grid.Allocate(c.m, c.n);
    EXPECT_EQ(NarrowFits(grid), c.fits) << c.m << " x " << c.n;
  }
}

}  // namespace
}  // namespace kordavin::internal
