// Every cell's slide count (search/count_map.h) against the plain waves run
// to their end (reference/plain_waves.h): random grids, every small grid and
// the benchmark families, in every form of the engine; its tie to Lee's
// answer; and the hook between waves, which ends a search by throwing.
#include "search/count_map.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_read.h"
#include "engine_forms.h"
#include "families.h"
#include "grids.h"
#include "instance/read.h"
#include "plain_waves.h"

namespace kordavin::internal {
namespace {

std::vector<std::int32_t> PlainCountsOf(const std::string& text) {
  ByteGrid s;
  ReadBytesText(s, text);
  return PlainCounts(s);
}

std::vector<std::int32_t> CountsOf(const std::string& text, const LeeOptions& options) {
  const Grid grid = ReadText(text);
  std::vector<std::int32_t> counts(static_cast<std::size_t>(grid.m) * static_cast<std::size_t>(grid.n), 7);
  CountMap(grid, counts.data(), options);
  return counts;
}

// The first cell whose counts differ, as text; "" when none does.
std::string FirstDifference(const std::vector<std::int32_t>& got, const std::vector<std::int32_t>& expected, int n) {
  if (got.size() != expected.size())
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (got[k] != expected[k]) {
      return "cell (" + std::to_string(k / static_cast<std::size_t>(n)) + ", " +
             std::to_string(k % static_cast<std::size_t>(n)) + "): " + std::to_string(got[k]) + ", expected " +
             std::to_string(expected[k]);
    }
  }
  return "";
}

// Lee's answer is the last row's least count, less one.
void ExpectAnswerIsLastRowLeast(const std::string& text, const std::vector<std::int32_t>& counts, int m, int n) {
  if (m < 2 || n == 0) return;
  std::int32_t least = -1;
  for (int j = 0; j < n; ++j) {
    const std::int32_t c =
        counts[static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)];
    if (c >= 0 && (least < 0 || c < least)) least = c;
  }
  const std::string expected = least < 0 ? "NO SOLUTION" : std::to_string(least - 1) + "\n";
  EXPECT_EQ(testing::BitAnswer(text, {}), expected);
}

TEST(CountMap, MatchesThePlainWavesOnRandomGridsInEveryForm) {
  const std::uint64_t seed = 2712;
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 300; ++round) {
    const int m = 1 + static_cast<int>(rng() % 12), n = 1 + static_cast<int>(rng() % (round % 5 == 0 ? 140 : 40));
    const auto rows =
        testing::RandomRows(rng, m, n, 0.2 + 0.1 * (round % 4), round % 3 == 0 ? 0.0 : 0.1, round % 7 == 0);
    const std::string text = testing::InstanceText(rows, m, n);
    SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n" + testing::Show(rows, m, n));
    const std::vector<std::int32_t> expected = PlainCountsOf(text);
    for (const testing::EngineForm& form : testing::EngineForms()) {
      const ScopedKernels kernels(form.kernels);
      ASSERT_EQ(FirstDifference(CountsOf(text, testing::Verified(form.options)), expected, n), "") << form.name;
    }
    ExpectAnswerIsLastRowLeast(text, expected, m, n);
  }
}

TEST(CountMap, MatchesThePlainWavesOnEverySmallGrid) {
  testing::ForEverySmallGrid(9, [](const std::vector<std::string>& rows, int m, int n) {
    const std::string text = testing::InstanceText(rows, m, n);
    const std::vector<std::int32_t> expected = PlainCountsOf(text);
    const std::string got = FirstDifference(CountsOf(text, {}), expected, n);
    const std::string wide = FirstDifference(CountsOf(text, {.narrow = false}), expected, n);
    EXPECT_EQ(got, "") << testing::Show(rows, m, n);
    EXPECT_EQ(wide, "") << "the wide engine\n" << testing::Show(rows, m, n);
    ExpectAnswerIsLastRowLeast(text, expected, m, n);
    return got.empty() && wide.empty();
  });
}

TEST(CountMap, KnownMaps) {
  struct Case {
    std::string text;
    std::vector<std::int32_t> counts;
  };
  const Case cases[] = {
      // The example: down the last column, along row 2, down column 0.
      {"5 5\n00000\n11110\n00000\n01111\n00000\n",
       {0, 0, 0, 0, 0, -1, -1, -1, -1, 1, 2, 2, 2, 2, 1, 3, -1, -1, -1, -1, 3, 4, 4, 4, 4}},
      // Blocked starts are starts; '#' is never a stop; the last row is a row.
      {"3 3\n111\n1#1\n000\n", {0, 0, 0, -1, -1, -1, 1, 1, 1}},
      {"1 4\n0000\n", {0, 0, 0, 0}},
      {"2 0\n", {}},
      {"0 3\n", {}},
      {"3 1\n0\n0\n0\n", {0, 1, 1}},
  };
  for (const Case& c : cases) {
    const Grid grid = ReadText(c.text);
    EXPECT_EQ(CountsOf(c.text, {}), c.counts) << c.text;
    EXPECT_EQ(PlainCountsOf(c.text), c.counts) << c.text;
  }
}

TEST(CountMap, MatchesThePlainWavesOnTheFamilies) {
  for (const std::string& family : testing::kFamilies) {
    const std::string text = testing::Generate(testing::Args(family, 150, 3));
    SCOPED_TRACE(family);
    const std::vector<std::int32_t> expected = PlainCountsOf(text);
    for (const LeeOptions& options : {LeeOptions{}, LeeOptions{.per_cell_bias = kAlwaysBitRows}}) {
      EXPECT_EQ(FirstDifference(CountsOf(text, options), expected, 150), "");
    }
  }
}

// A hook that throws at its k-th call ends the search with its exception;
// the same grid searched again gives the whole map.
TEST(CountMap, WhatTheHookThrowsEndsTheSearch) {
  const std::string text = testing::Generate("zigzag 200 200 1");
  const std::vector<std::int32_t> expected = PlainCountsOf(text);
  testing::CountingCheck counter;
  EXPECT_EQ(CountsOf(text, {.between_waves = &counter}), expected);
  ASSERT_GT(counter.calls, 100);
  for (const int stop_at : {1, 2, counter.calls / 2, counter.calls}) {
    testing::CountingCheck stop;
    stop.stop_at = stop_at;
    EXPECT_THROW(CountsOf(text, {.between_waves = &stop}), std::runtime_error) << stop_at;
  }
}

}  // namespace
}  // namespace kordavin::internal
