// read_test.cpp - the reader's token rules and every input error, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read.h"

namespace kordavin {
namespace {

using namespace std::string_literals;

// The stored grid, row by row, exactly n bytes a row.
std::vector<std::string> Rows(const State& s) {
  std::vector<std::string> rows;
  for (std::int32_t i = 0; i < s.m; ++i) {
    rows.emplace_back(s.a.begin() + i * s.n, s.a.begin() + (i + 1) * s.n);
  }
  return rows;
}

struct GoodCase {
  const char* name;
  std::string text;
  std::int32_t m, n;
  std::vector<std::string> rows;
};

TEST(Read, AcceptsTheTokenRulesOfFormattedExtraction) {
  const std::vector<GoodCase> cases = {
      {"one row a line", "3 2\n01\n01\n10\n", 3, 2, {"01", "01", "10"}},
      {"rows side by side", "3 2 01 01 10", 3, 2, {"01", "01", "10"}},
      {"all six whitespace bytes", "\t\v\f\r 3\n\n2\v01\f01\r10", 3, 2, {"01", "01", "10"}},
      {"signs and leading zeros", "+03 002 01 01 10", 3, 2, {"01", "01", "10"}},
      {"a number ends at a non-digit", "2 2ab cd", 2, 2, {"ab", "cd"}},
      {"short words leave open zero cells", "3 3 1 1 1", 3, 3, {"1\0\0"s, "1\0\0"s, "1\0\0"s}},
      {"long words are cut at n", "2 2 0123 1#zz", 2, 2, {"01", "1#"}},
      {"tokens after the last row are ignored", "1 1 0 x y z", 1, 1, {"0"}},
      {"a NUL byte is part of a word", "1 3 a\0b"s, 1, 3, {"a\0b"s}},
      {"no final newline", "1 2 01", 1, 2, {"01"}},
      {"zero rows read no words", "0 5", 0, 5, {}},
      {"zero columns read no words", "5 0", 5, 0, {"", "", "", "", ""}},
      {"minus zero is zero", "-0 7 ignored", 0, 7, {}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    State s;
    ASSERT_NO_THROW(ReadText(s, c.text));
    EXPECT_EQ(s.m, c.m);
    EXPECT_EQ(s.n, c.n);
    EXPECT_EQ(Rows(s), c.rows);
  }
}

TEST(Read, RejectsBadInputWithOneClearReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "expected the number of rows (a decimal integer), found end of file"},
      {"   \n\t", "expected the number of rows (a decimal integer), found end of file"},
      {"x 3", "expected the number of rows (a decimal integer), found 'x'"},
      {"3", "expected the number of columns (a decimal integer), found end of file"},
      {"3 y", "expected the number of columns (a decimal integer), found 'y'"},
      {"0x10 3", "expected the number of columns (a decimal integer), found 'x'"},
      {"- 3", "expected the number of rows (a decimal integer), found byte 0x20"},
      {"+-3 3", "expected the number of rows (a decimal integer), found '-'"},
      {"3 -", "expected the number of columns (a decimal integer), found end of file"},
      {"2147483648 1", "the number of rows 2147483648 is outside the signed 32-bit range"},
      {"1 -2147483649", "the number of columns -2147483649 is outside the signed 32-bit range"},
      {"123456789012345678901234567890 1",
       "the number of rows 123456789012345678901234... is outside the signed 32-bit range"},
      {"-1 3", "the grid size -1 x 3 is negative"},
      {"0 -3", "the grid size 0 x -3 is negative"},
      {"100000 100000", "the grid of 100000 x 100000 cells is larger than the maximum of 1000000000 cells"},
      {"3 2 01 01", "expected 3 rows, found 2"},
      {"3 2\n", "expected 3 rows, found 0"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    State s;
    try {
      ReadText(s, text);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& e) {
      EXPECT_EQ(e.file(), "kordavin07.in");
      EXPECT_EQ(std::string(e.what()), "kordavin07.in: " + reason);
    }
  }
}

TEST(Read, SizesTheListsForEveryWave) {
  // Two recordable cells, but the first wave lists all n = 3 starts.
  State s;
  ReadText(s, "2 3 111 1#0");
  EXPECT_GE(s.c1.size(), 3u);
  EXPECT_GE(s.c2.size(), 3u);
  EXPECT_EQ(s.swept.size(), 6u);
}

}  // namespace
}  // namespace kordavin
