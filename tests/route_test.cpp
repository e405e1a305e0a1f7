// route_test.cpp - FindRoute against the plain waves and the independent
// checker, and the checker against a table of faulty routes.
//
// Every route FindRoute gives must have the plain waves' answer + 1 slides
// and pass CheckRoute, which shares no code with the search: on random
// grids, on every small grid, and on the benchmark families, in every form
// of the engine (from the first row alone, and from both ends, where the
// route is walked from where the searches met).
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_forms.h"
#include "families.h"
#include "grids.h"
#include "plain_waves.h"
#include "route/check.h"
#include "search/slide_walk.h"
#include "swept_lee.h"

namespace kordavin::internal {
namespace {

using testing::ByteAnswer;
using testing::InstanceText;
using testing::RandomRows;
using testing::Show;

#ifndef KORDAVIN_LARGE_SIDE
#define KORDAVIN_LARGE_SIDE 2000
#endif
#ifndef KORDAVIN_EXHAUSTIVE_CELLS
#define KORDAVIN_EXHAUSTIVE_CELLS 10
#endif

// The forms of the engine: all, or those marked large (engine_forms.h).
std::vector<testing::EngineForm> RouteForms(bool large_only) {
  std::vector<testing::EngineForm> forms;
  for (const testing::EngineForm& form : testing::EngineForms()) {
    if (!large_only || form.large) forms.push_back(form);
  }
  return forms;
}

// "" when FindRoute on `text` with `options` answers `expected` (the answer
// file's text) with a route that CheckRoute accepts, else what is wrong.
std::string RouteFault(const std::string& text, const LeeOptions& options, const std::string& expected) {
  Grid grid = ReadText(text);
  SearchMemory memory(grid.m, grid.n, options);
  const Route route = FindRoute(grid, memory, options);
  if (AnswerText(route.answer) != expected) return "answer " + AnswerText(route.answer) + ", expected " + expected;
  if (!route.answer.found) return route.cells.empty() ? "" : "a route without a solution";
  if (route.cells.size() != static_cast<std::size_t>(route.answer.V) + 2) {
    return std::to_string(route.cells.size()) + " cells for V = " + std::to_string(route.answer.V);
  }
  const std::string route_text = RouteTextOf(route.cells);
  const std::string fault = CheckRoute(grid, route_text, "route").fault;
  return fault.empty() ? "" : fault + " in\n" + route_text;
}

void ExpectRoutes(const std::vector<std::string>& rows, int m, int n, const std::string& context,
                  const std::vector<testing::EngineForm>& forms) {
  const std::string text = InstanceText(rows, m, n);
  const std::string expected = ByteAnswer<PlainLee>(text);
  for (const testing::EngineForm& form : forms) {
    const ScopedKernels kernels(form.kernels);
    ASSERT_EQ(RouteFault(text, testing::Verified(form.options), expected), "")
        << form.name << " " << context << Show(rows, m, n);
  }
}

TEST(FindRoute, KnownRoutes) {
  struct Case {
    std::vector<std::string> rows;
    int m, n;
    std::vector<Position> route;
  };
  const std::vector<Case> cases = {
      // The only three-slide route: down, left over the '#', down.
      {{"00000", "11110", "00#00", "01111", "00000"}, 5, 5, {{0, 4}, {2, 4}, {2, 0}, {4, 0}}},
      // A blocked start sends the only slide.
      {{"1", "0"}, 2, 1, {{0, 0}, {1, 0}}},
      // One row: a slide along it from a neighbour.
      {{"1#0"}, 1, 3, {{0, 1}, {0, 2}}},
      // One column.
      {{"0", "0"}, 2, 1, {{0, 0}, {1, 0}}},
      {{"000", "111", "000"}, 3, 3, {}},
  };
  for (const Case& c : cases) {
    Grid grid = ReadText(InstanceText(c.rows, c.m, c.n));
    SearchMemory memory(grid.m, grid.n);
    EXPECT_EQ(RouteTextOf(FindRoute(grid, memory).cells), RouteTextOf(c.route)) << Show(c.rows, c.m, c.n);
  }
}

TEST(FindRoute, MatchesThePlainWavesOnRandomGrids) {
  const std::uint64_t seed = 20261215;
  std::mt19937_64 rng(seed);
  const auto forms = RouteForms(false);
  const int wide[] = {63, 64, 65, 127, 129, 257, 449};
  for (int round = 0; round < 3000; ++round) {
    const bool is_wide = round % 4 == 3;
    const int m = 1 + static_cast<int>(rng() % (is_wide ? 12 : 20));
    const int n = is_wide ? wide[rng() % std::size(wide)] : 1 + static_cast<int>(rng() % 20);
    const double blocked = static_cast<double>(rng() % 7) / 10.0;
    const double hashed = static_cast<double>(rng() % 4) / 10.0;
    const auto rows = RandomRows(rng, m, n, blocked, hashed, rng() % 4 == 0);
    ExpectRoutes(rows, m, n, "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n", forms);
    if (HasFatalFailure()) return;
  }
}

TEST(FindRoute, MatchesThePlainWavesOnEverySmallGrid) {
  const auto forms = RouteForms(true);
  testing::ForEverySmallGrid(KORDAVIN_EXHAUSTIVE_CELLS, [&](const std::vector<std::string>& rows, int m, int n) {
    ExpectRoutes(rows, m, n, "", forms);
    return !::testing::Test::HasFatalFailure();
  });
}

// The benchmark families: at 300 against the plain waves, large against
// the per-cell search.
TEST(FindRoute, MatchesTheReferencesOnTheFamilies) {
  const auto forms = RouteForms(true);
  for (const std::string& family : testing::kFamilies) {
    for (const int size : {300, KORDAVIN_LARGE_SIDE}) {
      SCOPED_TRACE(family + " at " + std::to_string(size));
      const std::string text = testing::Generate(testing::Args(family, size, 2));
      const std::string expected = size == 300 ? ByteAnswer<PlainLee>(text) : ByteAnswer<SweptLee>(text);
      for (const testing::EngineForm& form : forms) {
        const ScopedKernels kernels(form.kernels);
        EXPECT_EQ(RouteFault(text, form.options, expected), "") << form.name;
      }
    }
  }
}

// The hook between waves is asked through the route's walk too: a route of
// many thousand slides is not walked back without it. Thrown at its last
// call, which comes after the search's last wave, it ends FindRoute.
TEST(FindRoute, TheWalkAsksTheHookBetweenWaves) {
  const std::string text = testing::Generate("zigzag 300 300 1");
  testing::CountingCheck waves, route;
  {
    Grid grid = ReadText(text);
    SearchMemory memory(grid.m, grid.n);
    ASSERT_TRUE(Lee(grid, memory, {.ends = Ends::kFirstRow, .between_waves = &waves}).answer.found);
  }
  Grid grid = ReadText(text);
  SearchMemory memory(grid.m, grid.n);
  const Route found = FindRoute(grid, memory, {.ends = Ends::kFirstRow, .between_waves = &route});
  EXPECT_GT(found.cells.size(), 10000u);
  EXPECT_GE(route.calls, waves.calls + static_cast<int>(found.cells.size() / 4096) - 1);
  testing::CountingCheck stop;
  stop.stop_at = route.calls;
  Grid again = ReadText(text);
  SearchMemory memory_again(again.m, again.n);
  EXPECT_THROW(FindRoute(again, memory_again, {.ends = Ends::kFirstRow, .between_waves = &stop}), std::runtime_error);
}

// The checker: each fault of a route, the first one reported.
TEST(CheckRoute, NamesTheFirstFault) {
  const std::vector<std::string> maze = {"00000", "11110", "00#00", "01111", "00000"};
  struct Case {
    const char* what;
    std::string route;
    std::string fault;  // "" for a valid route
  };
  const std::vector<Case> cases = {
      {"the shortest route", "3\n0 4\n2 4\n2 0\n4 0\n", ""},
      {"blanks and blank lines", "  3 \n0  4\n\t2 4\n2 0\r\n4 0\n\n\n", ""},
      {"a valid but longer route", "4\n0 4\n2 4\n2 3\n2 0\n4 0\n", ""},
      {"not starting in the first row", "2\n2 4\n2 0\n4 0\n", "the start (2, 4) is not in the first row"},
      {"not ending in the last row", "2\n0 4\n2 4\n2 0\n", "the last cell (2, 0) is not in the last row"},
      {"a bent slide", "3\n0 4\n2 3\n2 0\n4 0\n",
       "slide 1 from (0, 4) to (2, 3) is not straight along a row, a column or a diagonal"},
      {"a zero-length slide", "4\n0 4\n2 4\n2 4\n2 0\n4 0\n", "slide 2 from (2, 4) to (2, 4) does not move"},
      {"a slide over a blocked cell", "1\n0 0\n4 0\n", "slide 1 from (0, 0) to (4, 0) passes over blocked cell (1, 0)"},
      {"a slide onto a blocked cell", "2\n0 4\n1 3\n4 0\n",
       "slide 1 from (0, 4) to (1, 3) stops on blocked cell (1, 3)"},
      {"a stop on '#'", "4\n0 4\n2 4\n2 2\n2 0\n4 0\n",
       "slide 2 from (2, 4) to (2, 2) stops on '#' cell (2, 2), where no slide may stop"},
      {"a cell outside the grid", "3\n0 4\n2 4\n2 -1\n4 0\n", "line 4: cell (2, -1) lies outside the 5 x 5 grid"},
      {"a cell far outside", "1\n0 99999999999\n4 0\n", "line 2: cell (0, 99999999999) lies outside the 5 x 5 grid"},
      {"just past 32 bits", "1\n4 2147483648\n4 0\n", "line 2: cell (4, 2147483648) lies outside the 5 x 5 grid"},
      {"past 64 bits", "1\n0 4\n-000099999999999999999999999 0\n",
       "line 3: cell (-000099999999999999999999999, 0) lies outside the 5 x 5 grid"},
      {"a stated count past 64 bits", "99999999999999999999\n0 4\n2 4\n2 0\n4 0\n",
       "the first line says 99999999999999999999 slides, the route has 3"},
      {"the first fault along the route", "3\n0 4\n2 3\n2 0\n9 0\n",
       "slide 1 from (0, 4) to (2, 3) is not straight along a row, a column or a diagonal"},
      {"a wrong count line", "4\n0 4\n2 4\n2 0\n4 0\n", "the first line says 4 slides, the route has 3"},
      {"no slide", "0\n0 4\n", "a route needs a start and at least one slide, this one has 1 cell"},
      {"NO SOLUTION for a grid with one", "NO SOLUTION\n", "the route says NO SOLUTION"},
  };
  const Grid grid = ReadText(InstanceText(maze, 5, 5));
  for (const Case& c : cases) {
    const CheckedRoute checked = CheckRoute(grid, c.route, "route.txt", true);
    EXPECT_EQ(checked.fault, c.fault) << c.what;
    // A valid route's cells are kept when asked, an invalid one's never.
    EXPECT_EQ(checked.cells.size(), c.fault.empty() ? static_cast<std::size_t>(checked.slides) + 1 : 0u) << c.what;
  }
}

TEST(CheckRoute, AcceptsABlockedStart) {
  const Grid grid = ReadText(InstanceText({"10", "01"}, 2, 2));
  EXPECT_EQ(CheckRoute(grid, "1\n0 0\n1 0\n", "r").fault, "");
  EXPECT_EQ(CheckRoute(grid, "1\n0 0\n1 1\n", "r").fault, "slide 1 from (0, 0) to (1, 1) stops on blocked cell (1, 1)");
}

// Text that is no route is a Failure wherever it lies, even after the route
// has gone wrong: a malformed file is told apart from an invalid route.
TEST(CheckRoute, RejectsTextThatIsNoRoute) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "route.txt: empty: expected the number of slides on the first line"},
      {"\n \n", "route.txt: empty: expected the number of slides on the first line"},
      {"hello\n0 0\n", "route.txt: line 1: expected the number of slides or NO SOLUTION, found \"hello\""},
      {"-1\n0 0\n", "route.txt: line 1: expected the number of slides or NO SOLUTION, found \"-1\""},
      {"3\n0 4\nx y\n", "route.txt: line 3: expected a cell as two numbers \"i j\", found \"x y\""},
      {"3\n0 4 5\n", "route.txt: line 2: expected a cell as two numbers \"i j\", found \"0 4 5\""},
      {"3\n0\n", "route.txt: line 2: expected a cell as two numbers \"i j\", found \"0\""},
      {"3\n0 4\n\n2 4\n", "route.txt: line 3: expected a cell as two numbers \"i j\", found \"\""},
      {"NO SOLUTION\n0 0\n", "route.txt: line 2: nothing may follow NO SOLUTION"},
      {std::string("1\n0 \x01\n"), "route.txt: line 2: expected a cell as two numbers \"i j\", found \"0 ?\""},
      {"\n3\n0 4\n", "route.txt: line 1: expected the number of slides or NO SOLUTION, found \"\""},
      {"3\n9 9\n1 1\nx\n", "route.txt: line 4: expected a cell as two numbers \"i j\", found \"x\""},
      {"NO SOLUTION\n\n\n0 0", "route.txt: line 2: nothing may follow NO SOLUTION"},
      {"1\n" + std::string(kMaxRouteLine, ' ') + "0 4\n",
       "route.txt: line 2: longer than 4096 bytes, which no route's line is"},
  };
  for (const auto& [text, message] : cases) {
    const Grid grid = ReadText(InstanceText({"00000", "11110", "00#00", "01111", "00000"}, 5, 5));
    try {
      CheckRoute(grid, text, "route.txt");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Failure& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace kordavin::internal
