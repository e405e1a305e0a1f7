// The page's engine (src/web/engine.cpp), compiled natively: the C
// functions the page's worker calls, on random grids given a byte a cell
// as the page holds them, against the plain waves (answer), the library
// on the same grid read from its text (counts, route text), and the
// program's reader (its messages for bad texts). The page itself, with the
// engine in WebAssembly, is tested in tests/browser/test_editor.py.
#include <gtest/gtest.h>

#include <kordavin/kordavin.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "grids.h"
#include "plain_waves.h"

extern "C" {
int kd_read(const char* text, int length, const char* name, double max_cells);
int kd_solve(const unsigned char* kinds, int m, int n);
const char* kd_message();
int kd_rows();
int kd_columns();
const unsigned char* kd_kinds();
int kd_answer();
const std::int32_t* kd_counts();
const std::int32_t* kd_route();
int kd_route_cells();
const char* kd_route_text();
}

namespace {

namespace testing_ = kordavin::internal::testing;

// A byte a cell as the page holds it: 0 open, 1 blocked, 2 '#'.
std::vector<unsigned char> KindsOf(const std::vector<std::string>& rows, int m, int n) {
  std::vector<unsigned char> kinds;
  for (std::size_t i = 0; i < static_cast<std::size_t>(m); ++i) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
      const char c = j < rows[i].size() ? rows[i][j] : '0';
      kinds.push_back(c == '1' ? 1 : c == '#' ? 2 : 0);
    }
  }
  return kinds;
}

int Read(const std::string& text, const char* name = "kordavin07.in") {
  return kd_read(text.data(), static_cast<int>(text.size()), name, 1e6);
}

TEST(PageEngine, SolvesAsTheProgramAndTheLibraryDo) {
  const std::uint64_t seed = 40;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 300; ++round) {
    const int m = 1 + static_cast<int>(rng() % 12), n = 1 + static_cast<int>(rng() % 90);
    const auto rows = testing_::RandomRows(rng, m, n, 0.2 + 0.1 * (round % 4), round % 3 == 0 ? 0.0 : 0.15, false);
    const std::string text = testing_::InstanceText(rows, m, n);
    const std::vector<unsigned char> kinds = KindsOf(rows, m, n);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ":\n" + text);

    ASSERT_EQ(Read(text), 0) << kd_message();
    ASSERT_EQ(kd_rows(), m);
    ASSERT_EQ(kd_columns(), n);
    EXPECT_EQ(std::vector<unsigned char>(kd_kinds(), kd_kinds() + m * n), kinds);

    ASSERT_EQ(kd_solve(kinds.data(), m, n), 0) << kd_message();
    const std::string plain = testing_::ByteAnswer<kordavin::internal::PlainLee>(text);
    EXPECT_EQ(kd_answer() < 0 ? std::string("NO SOLUTION") : std::to_string(kd_answer()) + "\n", plain);
    const kordavin::Grid grid = kordavin::Grid::FromText(text);
    EXPECT_EQ(std::vector<std::int32_t>(kd_counts(), kd_counts() + m * n), kordavin::SlideCounts(grid));
    // The route: as many cells as the answer says, a valid route of the
    // grid, and its text as kordavin-route writes and checks it.
    std::vector<kordavin::Cell> route;
    for (int c = 0; c < kd_route_cells(); ++c) route.push_back({kd_route()[2 * c], kd_route()[2 * c + 1]});
    if (kd_answer() < 0) {
      EXPECT_TRUE(route.empty());
      EXPECT_STREQ(kd_route_text(), "NO SOLUTION\n");
    } else {
      EXPECT_EQ(static_cast<int>(route.size()), kd_answer() + 2);
      EXPECT_TRUE(kordavin::CheckRoute(grid, route).valid);
      const kordavin::RouteCheck check = kordavin::CheckRouteText(grid, kd_route_text());
      EXPECT_TRUE(check.valid) << check.fault;
      EXPECT_EQ(check.slides, kd_answer() + 1);
    }
  }
}

// The route is walked back from the counts, not searched again: on tall
// grids, whose routes run to dozens of slides, through '#' (over which a
// slide passes without stopping) and from starts that are blocked or '#',
// it must still be a shortest route of the grid.
TEST(PageEngine, RoutesWalkedBackFromTheCountsAreShortest) {
  const std::uint64_t seed = 38;
  std::mt19937_64 rng(seed);
  int long_routes = 0;
  for (int round = 0; round < 200; ++round) {
    const int m = 2 + static_cast<int>(rng() % 80), n = 1 + static_cast<int>(rng() % 40);
    const double blocked = 0.3 + 0.05 * (round % 6), hashed = round % 4 == 0 ? 0.0 : 0.1 * (round % 4);
    const auto rows = testing_::RandomRows(rng, m, n, blocked, hashed, false);
    const std::string text = testing_::InstanceText(rows, m, n);
    const std::vector<unsigned char> kinds = KindsOf(rows, m, n);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ":\n" + text);

    ASSERT_EQ(kd_solve(kinds.data(), m, n), 0) << kd_message();
    const std::string plain = testing_::ByteAnswer<kordavin::internal::PlainLee>(text);
    ASSERT_EQ(kd_answer() < 0 ? std::string("NO SOLUTION") : std::to_string(kd_answer()) + "\n", plain);
    if (kd_answer() < 0) continue;
    std::vector<kordavin::Cell> route;
    for (int c = 0; c < kd_route_cells(); ++c) route.push_back({kd_route()[2 * c], kd_route()[2 * c + 1]});
    ASSERT_EQ(static_cast<int>(route.size()), kd_answer() + 2);
    const kordavin::Grid grid = kordavin::Grid::FromText(text);
    const kordavin::RouteCheck check = kordavin::CheckRoute(grid, route);
    EXPECT_TRUE(check.valid) << check.fault;
    long_routes += kd_answer() >= 10 ? 1 : 0;
  }
  EXPECT_GE(long_routes, 20) << "the grids should hold routes of ten slides and more";
}

// A bad text is the program's own message, naming the text as the page
// names it (the file's name), and the last grid read stays.
TEST(PageEngine, ABadTextIsTheReadersMessage) {
  ASSERT_EQ(Read("2 3\n000\n1#1\n"), 0);
  const std::vector<std::string> bad = {"2 3\n000\n", "x\n", "2 -3\n", ""};
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    std::string expected;
    try {
      (void)kordavin::Grid::FromText(text, "dropped.in");
    } catch (const kordavin::Error& e) {
      expected = e.what();
    }
    ASSERT_FALSE(expected.empty()) << "the reader takes this text";
    EXPECT_EQ(Read(text, "dropped.in"), 1);
    EXPECT_EQ(kd_message(), expected);
    EXPECT_EQ(kd_rows(), 2);
    EXPECT_EQ(kd_columns(), 3);
  }
  // A grid larger than the page edits: refused before its bytes are made.
  const std::string wide = "2 600000\n0\n0\n";
  EXPECT_EQ(Read(wide), 1);
  EXPECT_STREQ(kd_message(), "kordavin07.in: a grid of 2 x 600000 cells, more than the 1000000 cells the page edits");
  EXPECT_EQ(kd_rows(), 2);
  EXPECT_EQ(kd_columns(), 3);
}

// Sizes the page may ask for: empty, one row, one column, a grid whose
// first row is all blocked.
TEST(PageEngine, EdgeShapes) {
  struct Case {
    int m, n;
    std::vector<std::string> rows;
    int answer;
  };
  const Case cases[] = {
      {0, 0, {}, -1},
      {1, 4, {"0010"}, 0},
      {4, 1, {"0", "0", "0", "0"}, 0},
      {3, 3, {"111", "000", "000"}, 0},  // a start whatever it holds
      {3, 3, {"000", "111", "000"}, -1},
  };
  for (const Case& c : cases) {
    const std::string text = testing_::InstanceText(c.rows, c.m, c.n);
    SCOPED_TRACE(text);
    const std::vector<unsigned char> kinds = KindsOf(c.rows, c.m, c.n);
    ASSERT_EQ(kd_solve(kinds.data(), c.m, c.n), 0) << kd_message();
    EXPECT_EQ(kd_answer(), c.answer);
    EXPECT_EQ(testing_::ByteAnswer<kordavin::internal::PlainLee>(text),
              c.answer < 0 ? "NO SOLUTION" : std::to_string(c.answer) + "\n");
  }
}

}  // namespace
