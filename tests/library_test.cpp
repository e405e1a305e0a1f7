// The library's public functions (include/kordavin/kordavin.h), linked as
// the shared library: answers against the plain waves on random grids made
// every way the header offers, routes checked, the errors a caller can
// cause, and calls on two threads at once.
#include <gtest/gtest.h>

#include <kordavin/kordavin.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "byte_read.h"
#include "grids.h"
#include "plain_waves.h"

namespace {

using kordavin::Cell;
using kordavin::Error;
using kordavin::Grid;
namespace testing_ = kordavin::internal::testing;

// As the answer file says it.
std::string AnswerTextOf(const std::optional<std::int64_t>& answer) {
  return answer ? std::to_string(*answer) + "\n" : "NO SOLUTION";
}

std::string PlainAnswer(const std::string& text) { return testing_::ByteAnswer<kordavin::internal::PlainLee>(text); }

// The message of the Error that `make` throws, or "" when it throws none.
template <class Make>
std::string ErrorOf(Make make) {
  try {
    make();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(Library, AnswersAndRoutesMatchThePlainWavesOnGridsMadeEveryWay) {
  const std::uint64_t seed = 21;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 400; ++round) {
    const int m = 1 + static_cast<int>(rng() % 9), n = 1 + static_cast<int>(rng() % 70);
    const auto rows = testing_::RandomRows(rng, m, n, 0.25 + 0.1 * static_cast<double>(round % 4),
                                           round % 3 == 0 ? 0.0 : 0.15, false);
    const std::string text = testing_::InstanceText(rows, m, n);
    const std::string expected = PlainAnswer(text);
    Grid from_rows = Grid::FromRows(rows);
    const Grid from_text = Grid::FromText(text);
    Grid by_cells(m, n);
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < n; ++j) by_cells.Set(i, j, rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    }
    const Grid copied = by_cells;
    for (const Grid* grid : std::initializer_list<const Grid*>{&from_rows, &from_text, &by_cells, &copied}) {
      const auto answer = kordavin::Solve(*grid);
      ASSERT_EQ(AnswerTextOf(answer), expected) << "seed " << seed << " round " << round << "\n"
                                                << testing_::Show(rows, m, n);
      ASSERT_EQ(AnswerTextOf(kordavin::Solve(*grid, {.one_thread = true})), expected) << "round " << round;
      const std::vector<Cell> route = kordavin::FindRoute(*grid);
      if (!answer) {
        ASSERT_TRUE(route.empty()) << "round " << round;
        continue;
      }
      ASSERT_EQ(static_cast<std::int64_t>(route.size()), *answer + 2) << "round " << round;
      const kordavin::RouteCheck check = kordavin::CheckRoute(*grid, route);
      ASSERT_TRUE(check.valid) << check.fault << " round " << round;
      ASSERT_EQ(check.slides, *answer + 1) << "round " << round;
    }
    // The cells read back as they were given: '1', '#', everything else open.
    for (int i = 0; i < m; ++i) {
      const std::string row = from_rows.Row(i);
      ASSERT_EQ(row.size(), static_cast<std::size_t>(n));
      for (int j = 0; j < n; ++j) ASSERT_EQ(row[static_cast<std::size_t>(j)], from_rows.At(i, j)) << "round " << round;
      for (int j = 0; j < n; ++j) {
        const char c = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        ASSERT_EQ(from_rows.At(i, j), c == '1' || c == '#' ? c : '0') << "round " << round;
      }
    }
  }
}

// Rows of different lengths: the cells past a short row's end are open, as
// in the input file, and a row set again forgets what it held.
TEST(Library, ShortRowsAreOpenAndRowsAreReplacedWhole) {
  Grid grid = Grid::FromRows({"1", "1111", "#"});
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.columns(), 4);
  EXPECT_EQ(grid.At(0, 0), '1');
  EXPECT_EQ(grid.At(0, 3), '0');
  EXPECT_EQ(grid.At(2, 0), '#');
  EXPECT_EQ(grid.At(2, 1), '0');
  EXPECT_FALSE(kordavin::Solve(grid));  // the second row is a wall
  grid.SetRow(1, "11");
  EXPECT_EQ(grid.At(1, 2), '0');
  EXPECT_EQ(kordavin::Solve(grid), std::optional<std::int64_t>(0));  // (0, 3) straight down to (2, 3)
  grid.Set(2, 3, '#');
  grid.Set(2, 2, '1');
  grid.Set(2, 1, '1');
  EXPECT_FALSE(kordavin::Solve(grid));  // the last row holds no stopping place
  grid.Set(2, 0, 'x');
  grid.Set(1, 0, 'a');
  EXPECT_EQ(grid.At(2, 0), '0');
  EXPECT_EQ(kordavin::Solve(grid), std::optional<std::int64_t>(0));  // (0, 0) straight down to (2, 0)
}

TEST(Library, ErrorsTheCallerCanCauseSayWhatTheProgramsSay) {
  const Grid grid = Grid::FromRows({"000", "010"});
  Grid writable = grid;
  const struct {
    const char* name;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"text without a size", [] { (void)Grid::FromText(""); },
       "input: expected the number of rows (a decimal integer), found end of file"},
      {"text named", [] { (void)Grid::FromText("2 x", "puzzle 7"); },
       "puzzle 7: expected the number of columns (a decimal integer), found 'x'"},
      {"rows missing", [] { (void)Grid::FromText("3 2\n00\n00\n"); }, "input: expected 3 rows, found 2"},
      {"negative size", [] { Grid(-1, 3); }, "grid: the grid size -1 x 3 is negative"},
      {"size over the maximum", [] { Grid(1 << 30, 1 << 10); },
       "grid: the grid of 1073741824 x 1024 cells is larger than the maximum: m times n rounded up to a multiple "
       "of 64 must not exceed 17179869184"},
      {"At outside", [&] { (void)grid.At(2, 0); }, "cell (2, 0) lies outside the 2 x 3 grid"},
      {"Set outside", [&] { writable.Set(0, -1, '1'); }, "cell (0, -1) lies outside the 2 x 3 grid"},
      {"SetRow outside", [&] { writable.SetRow(5, "0"); }, "row 5 lies outside the 2 x 3 grid"},
      {"Row outside", [&] { (void)grid.Row(-1); }, "row -1 lies outside the 2 x 3 grid"},
      {"route text malformed", [&] { (void)kordavin::CheckRouteText(grid, "2\n0 0\nzero 1\n"); },
       "route: line 3: expected a cell as two numbers \"i j\", found \"zero 1\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.make), c.message) << c.name;
}

TEST(Library, RouteFaultsAreReportedNotThrown) {
  const Grid grid = Grid::FromRows({"000", "010", "0#0"});
  const struct {
    std::vector<Cell> route;
    std::string fault;
  } cases[] = {
      {{{0, 0}, {2, 0}}, ""},
      {{}, "a route needs a start and at least one slide, this one has 0 cells"},
      {{{0, 0}}, "a route needs a start and at least one slide, this one has 1 cell"},
      {{{1, 0}, {2, 0}}, "the start (1, 0) is not in the first row"},
      {{{0, 0}, {5, 0}}, "line 3: cell (5, 0) lies outside the 3 x 3 grid"},
      {{{0, 0}, {0, 2}}, "the last cell (0, 2) is not in the last row"},
  };
  for (const auto& c : cases) {
    const kordavin::RouteCheck check = kordavin::CheckRoute(grid, c.route);
    EXPECT_EQ(check.fault, c.fault) << c.route.size() << " cells";
    EXPECT_EQ(check.valid, c.fault.empty());
  }
  // Onto '#', and through a blocked cell: faults of a slide.
  EXPECT_NE(kordavin::CheckRoute(grid, {{0, 1}, {2, 1}}).fault, "");
  EXPECT_NE(kordavin::CheckRoute(grid, {{0, 0}, {2, 2}}).fault, "");
  const kordavin::RouteCheck text = kordavin::CheckRouteText(grid, "1\n0 2\n2 2\n");
  EXPECT_TRUE(text.valid) << text.fault;
  EXPECT_EQ(text.slides, 1);
}

// Many grids on two threads at once give the answers they give one after
// the other; so does one grid shared by both threads.
TEST(Library, TwoThreadsAtOnceGiveTheSameAnswers) {
  const std::uint64_t seed = 4;
  std::mt19937_64 rng(seed);
  std::vector<Grid> grids;
  for (int k = 0; k < 40; ++k) {
    const int side = 20 + static_cast<int>(rng() % 60);
    grids.push_back(Grid::FromRows(testing_::RandomRows(rng, side, side, 0.4, k % 2 ? 0.1 : 0.0, false)));
  }
  grids.push_back(Grid::FromRows(testing_::RandomRows(rng, 1100, 1100, 0.45, 0.0, false)));  // two searches
  std::vector<std::optional<std::int64_t>> alone;
  for (const Grid& g : grids) alone.push_back(kordavin::Solve(g));
  std::vector<std::optional<std::int64_t>> a(grids.size()), b(grids.size());
  std::thread first([&] {
    for (std::size_t k = 0; k < grids.size(); ++k) a[k] = kordavin::Solve(grids[k]);
  });
  std::thread second([&] {
    for (std::size_t k = grids.size(); k-- > 0;) b[k] = kordavin::Solve(grids[k], {.one_thread = k % 2 == 0});
  });
  first.join();
  second.join();
  EXPECT_EQ(a, alone) << "seed " << seed;
  EXPECT_EQ(b, alone) << "seed " << seed;
}

// SlideCounts against the plain waves run to their end, on grids of every
// width the engines split at, and its tie to Solve.
TEST(Library, SlideCountsMatchThePlainWaves) {
  const std::uint64_t seed = 27;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 120; ++round) {
    const int m = 1 + static_cast<int>(rng() % 10);
    const int n = std::vector<int>{1, 2, 63, 64, 65, 129}[static_cast<std::size_t>(round % 6)];
    const auto rows = testing_::RandomRows(rng, m, n, 0.3, round % 2 ? 0.1 : 0.0, false);
    const std::string text = testing_::InstanceText(rows, m, n);
    kordavin::internal::ByteGrid bytes;
    kordavin::internal::ReadBytesText(bytes, text);
    const Grid grid = Grid::FromRows(rows);
    const std::vector<std::int32_t> counts = kordavin::SlideCounts(grid);
    ASSERT_EQ(counts, kordavin::internal::PlainCounts(bytes)) << "seed " << seed << " round " << round << "\n"
                                                              << testing_::Show(rows, m, n);
    if (m >= 2) {
      std::optional<std::int64_t> least;
      for (int j = 0; j < n; ++j) {
        const std::int32_t c = counts[static_cast<std::size_t>((m - 1) * n + j)];
        if (c >= 0 && (!least || c - 1 < *least)) least = c - 1;
      }
      ASSERT_EQ(kordavin::Solve(grid), least) << "round " << round;
    }
  }
  EXPECT_TRUE(kordavin::SlideCounts(Grid(0, 5)).empty());
}

// A grid moved from is an empty grid for every call; == compares cells,
// whether or not a grid has ever held a '#'.
TEST(Library, MovedFromGridsAreEmptyAndGridsCompareByCells) {
  Grid a = Grid::FromRows({"0000", "1110", "0000", "0111"});
  const Grid kept = a;
  Grid b = std::move(a);
  EXPECT_EQ(b, kept);
  EXPECT_EQ(a.rows(), 0);
  EXPECT_EQ(a.columns(), 0);
  EXPECT_FALSE(kordavin::Solve(a));
  EXPECT_TRUE(kordavin::FindRoute(a).empty());
  EXPECT_TRUE(kordavin::SlideCounts(a).empty());
  EXPECT_EQ(ErrorOf([&] { a.Set(0, 0, '1'); }), "cell (0, 0) lies outside the 0 x 0 grid");
  EXPECT_EQ(Grid(a), Grid(0, 0));
  a = kept;
  EXPECT_EQ(kordavin::Solve(a), std::optional<std::int64_t>(2));

  Grid c = kept;
  c.Set(0, 0, '#');
  EXPECT_NE(c, kept);
  c.Set(0, 0, 'x');
  EXPECT_EQ(c, kept);  // '#' words, no '#'
  c.Set(3, 3, '0');
  EXPECT_NE(c, kept);
  EXPECT_NE(Grid(2, 3), Grid(3, 2));
  EXPECT_NE(Grid(0, 3), Grid(0, 2));
}

// A serpentine of m / 2 turns: a wave a turn, on a grid large enough for
// the second search on its own thread.
Grid Serpentine(int m, int n) {
  Grid grid(m, n);
  for (int i = 1; i < m; i += 2) {
    for (int j = 0; j < n; ++j) grid.Set(i, j, '1');
    grid.Set(i, (i / 2) % 2 ? 0 : n - 1, '0');
  }
  return grid;
}

// What a hook throws, told apart by type: which one reached the caller.
struct Stop {};
enum class Thrown { kStop, kBadAlloc, kInt, kOther, kNothing };
void ThrowAs(Thrown kind) {
  if (kind == Thrown::kStop) throw Stop{};
  if (kind == Thrown::kBadAlloc) throw std::bad_alloc{};
  throw 7;
}
template <class Call>
Thrown Caught(Call call) {
  try {
    call();
  } catch (const Stop&) {
    return Thrown::kStop;
  } catch (const std::bad_alloc&) {
    return Thrown::kBadAlloc;
  } catch (int) {
    return Thrown::kInt;
  } catch (...) {
    return Thrown::kOther;
  }
  return Thrown::kNothing;
}

// What BetweenWaves throws leaves the call as it was thrown, whatever its
// type (a std::bad_alloc of the hook's own is not the grid's memory);
// nothing is kept, and the next call answers as if none had been ended
// (ASan and valgrind see the rest).
TEST(Library, WhatBetweenWavesThrowsEndsTheCallAsThrown) {
  const Grid grid = Serpentine(1101, 1000);
  const std::optional<std::int64_t> answer = kordavin::Solve(grid);
  ASSERT_TRUE(answer);
  int calls = 0;
  EXPECT_EQ(kordavin::Solve(grid, {}, [&] { ++calls; }), answer);
  ASSERT_GT(calls, 100);
  for (const Thrown kind : {Thrown::kStop, Thrown::kBadAlloc, Thrown::kInt}) {
    for (const int stop_at : {1, 3, calls / 2}) {
      for (const bool one_thread : {false, true}) {
        int k = 0;
        const kordavin::BetweenWaves stop = [&] {
          if (++k == stop_at) ThrowAs(kind);
        };
        const auto where = ::testing::Message() << "kind " << static_cast<int>(kind) << ", at " << stop_at;
        EXPECT_EQ(Caught([&] { (void)kordavin::Solve(grid, {.one_thread = one_thread}, stop); }), kind) << where;
        k = 0;
        EXPECT_EQ(Caught([&] { (void)kordavin::FindRoute(grid, {.one_thread = one_thread}, stop); }), kind) << where;
        k = 0;
        EXPECT_EQ(Caught([&] { (void)kordavin::SlideCounts(grid, {}, stop); }), kind) << where;
      }
    }
  }
  EXPECT_EQ(kordavin::Solve(grid), answer);
  EXPECT_EQ(static_cast<std::int64_t>(kordavin::FindRoute(grid).size()), *answer + 2);
}

// A hook that returns a value, as if returning true stopped the search,
// does not compile; one that returns nothing, or a BetweenWaves, does.
template <class Hook>
constexpr bool kEveryCallTakes = requires(const Grid& g, Hook hook, std::span<std::int32_t> counts) {
  kordavin::Solve(g, kordavin::Options{}, hook);
  kordavin::FindRoute(g, kordavin::Options{}, hook);
  kordavin::SlideCounts(g, kordavin::Options{}, hook);
  kordavin::SlideCounts(g, counts, kordavin::Options{}, hook);
};
template <class Hook>
constexpr bool kNoCallTakes = !requires(const Grid& g, Hook hook) {
  kordavin::Solve(g, kordavin::Options{}, hook);
}
&&!requires(const Grid& g, Hook hook) { kordavin::FindRoute(g, kordavin::Options{}, hook); }
&&!requires(const Grid& g, Hook hook) { kordavin::SlideCounts(g, kordavin::Options{}, hook); }
&&!requires(const Grid& g, Hook hook, std::span<std::int32_t> counts) {
  kordavin::SlideCounts(g, counts, kordavin::Options{}, hook);
};
constexpr auto kReturnsNothing = [] {};
constexpr auto kReturnsTrue = [] { return true; };
static_assert(kEveryCallTakes<decltype(kReturnsNothing)>);
static_assert(kEveryCallTakes<kordavin::BetweenWaves>);
static_assert(kNoCallTakes<decltype(kReturnsTrue)>);
static_assert(kNoCallTakes<std::function<bool()>>);

// The run-time version, the program's and the header's macros agree.
TEST(Library, VersionIsTheProgramsVersion) {
  EXPECT_STREQ(kordavin::Version(), KORDAVIN_VERSION);
  EXPECT_EQ(std::to_string(KORDAVIN_VERSION_MAJOR) + "." + std::to_string(KORDAVIN_VERSION_MINOR) + "." +
                std::to_string(KORDAVIN_VERSION_PATCH),
            kordavin::Version());
  EXPECT_EQ(KORDAVIN_VERSION_NUMBER,
            KORDAVIN_VERSION_MAJOR * 10000 + KORDAVIN_VERSION_MINOR * 100 + KORDAVIN_VERSION_PATCH);
}

// The kernel set by name: forced and read back, the same answers with each
// set this processor has, and a clear error for any other name.
TEST(Library, KernelSetsAreForcedByName) {
  const std::string before = kordavin::Kernels();
  const Grid grid = Serpentine(301, 300);
  const std::optional<std::int64_t> answer = kordavin::Solve(grid);
  int runnable = 0;
  for (const char* name : {"portable", "avx2", "avx512"}) {
    try {
      kordavin::UseKernels(name);
    } catch (const kordavin::Error& e) {
      EXPECT_NE(std::string(e.what()).find("no kernel set '" + std::string(name) + "' on this processor (it has "),
                std::string::npos)
          << e.what();
      continue;
    }
    ++runnable;
    EXPECT_EQ(kordavin::Kernels(), name);
    EXPECT_EQ(kordavin::Solve(grid), answer) << name;
  }
  EXPECT_GE(runnable, 1);
  EXPECT_EQ(ErrorOf([] { kordavin::UseKernels("sse9"); }).substr(0, 35), "no kernel set 'sse9' on this proces");
  kordavin::UseKernels(before);
  EXPECT_EQ(kordavin::Kernels(), before);
}

// FromFile reads as the program reads kordavin07.in, with its messages.
TEST(Library, FromFileReadsAsTheProgramDoes) {
  const std::string folder = ::testing::TempDir();
  const std::string good = folder + "/kordavin-from-file.in", short_rows = folder + "/kordavin-short.in";
  {
    std::ofstream(good) << "5 5\n00000\n11110\n00000\n01111\n00000\n";
    std::ofstream(short_rows) << "4 4\n0000\n1110\n";
  }
  const Grid grid = Grid::FromFile(good);
  EXPECT_EQ(grid, Grid::FromRows({"00000", "11110", "00000", "01111", "00000"}));
  EXPECT_EQ(kordavin::Solve(grid), 2);
  EXPECT_EQ(ErrorOf([&] { (void)Grid::FromFile(short_rows); }), short_rows + ": expected 4 rows, found 2");
  EXPECT_EQ(ErrorOf([&] { (void)Grid::FromFile(folder + "/kordavin-missing.in"); }),
            folder + "/kordavin-missing.in: cannot open: No such file or directory");
  std::remove(good.c_str());
  std::remove(short_rows.c_str());
}

// A library must leave the process's signals alone, and its calls may come
// from many threads at once: FromFile on several threads reads every file
// and never replaces the caller's SIGBUS handler, even for a moment.
extern "C" void CallersBusHandler(int) {}

TEST(Library, FromFileOnManyThreadsLeavesTheSignalsAlone) {
  struct sigaction callers {
  }, before{};
  callers.sa_handler = CallersBusHandler;
  sigemptyset(&callers.sa_mask);
  ASSERT_EQ(sigaction(SIGBUS, &callers, &before), 0);
  const std::string folder = ::testing::TempDir();
  std::vector<std::string> paths;
  for (int t = 0; t < 4; ++t) {
    paths.push_back(folder + "/kordavin-threads-" + std::to_string(t) + ".in");
    std::ofstream(paths.back()) << "2 3\n" << t << "00\n111\n";
  }
  std::atomic<bool> replaced{false};
  std::atomic<int> read{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 200; ++k) {
        if (Grid::FromFile(paths[static_cast<std::size_t>(t)]).rows() == 2) ++read;
        struct sigaction now {};
        sigaction(SIGBUS, nullptr, &now);
        if (now.sa_handler != CallersBusHandler) replaced = true;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(read, 800);
  EXPECT_FALSE(replaced);
  ASSERT_EQ(sigaction(SIGBUS, &before, nullptr), 0);
  for (const std::string& path : paths) std::remove(path.c_str());
}

}  // namespace
