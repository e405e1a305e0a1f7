// read_test.cpp - the reader's token rules and every input error, as tables,
// through both readers (bit rows and bytes).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "byte_read.h"
#include "grid.h"
#include "grids.h"
#include "instance/instance_format.h"
#include "instance/mapped_file.h"
#include "instance/parallel_read.h"
#include "instance/read.h"
#include "kernels/table.h"

namespace kordavin::internal {
namespace {

using namespace std::string_literals;

// The bit rows hold what the byte grid holds: open where the byte is not '1',
// '#' where it is '#', and nothing in the padding past column n - 1.
void ExpectSameCells(const Grid& g, const ByteGrid& s) {
  ASSERT_EQ(g.m, s.m);
  ASSERT_EQ(g.n, s.n);
  for (std::int32_t i = 0; i < s.m; ++i) {
    for (std::int32_t j = 0; j < s.n; ++j) {
      const char c = s.a[static_cast<std::size_t>(i) * static_cast<std::size_t>(s.n) + static_cast<std::size_t>(j)];
      ASSERT_EQ(g.Open(i, j), c != '1') << "cell " << i << ", " << j;
      ASSERT_EQ(g.Hash(i, j), c == '#') << "cell " << i << ", " << j;
    }
    for (std::size_t j = static_cast<std::size_t>(s.n); j < 64 * g.W; ++j) {
      ASSERT_FALSE(g.Open(i, static_cast<std::int64_t>(j))) << "padding " << i << ", " << j;
    }
  }
}

// The stored grid, row by row, exactly n bytes a row.
std::vector<std::string> Rows(const ByteGrid& s) {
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
    ByteGrid s;
    ASSERT_NO_THROW(ReadBytesText(s, c.text));
    EXPECT_EQ(s.m, c.m);
    EXPECT_EQ(s.n, c.n);
    EXPECT_EQ(Rows(s), c.rows);
    Grid g;
    ASSERT_NO_THROW(g = ReadText(c.text));
    ExpectSameCells(g, s);
  }
}

// Random row words at widths around the word size, cut short or running
// long, through the bit-row reader with each kernel set.
TEST(Read, BitRowsMatchTheBytesOnRandomGrids) {
  const std::uint64_t seed = 7;
  std::mt19937_64 rng(seed);
  const int widths[] = {1, 2, 63, 64, 65, 127, 128, 129, 200};
  for (int round = 0; round < 300; ++round) {
    const int m = 1 + static_cast<int>(rng() % 6);
    const int n = widths[rng() % std::size(widths)];
    auto rows = testing::RandomRows(rng, m, n, 0.3, 0.2, round % 2 == 0);
    if (round % 3 == 1) {
      // The first '#' at any cell: the reader makes room for the '#' words
      // there, keeping the rows and the part of the row read before it.
      std::uint64_t before = rng() % static_cast<std::uint64_t>(m * n);
      for (std::string& row : rows) {
        for (char& c : row) {
          if (before == 0) break;
          --before;
          if (c == '#') c = '0';
        }
      }
    }
    const std::string text = testing::InstanceText(rows, m, n);
    ByteGrid s;
    ReadBytesText(s, text);
    for (const KernelSet set : RunnableKernelSets()) {
      const ScopedKernels kernels(set);
      const Grid g = ReadText(text);
      ExpectSameCells(g, s);
      if (HasFatalFailure()) {
        ADD_FAILURE() << "seed " << seed << " round " << round << " kernels " << KernelsFor(set)->name << "\n"
                      << testing::Show(rows, m, n);
        return;
      }
    }
  }
}

// A file read as a stream, in 1 MiB chunks, splits row words at arbitrary
// columns, and a word of several MiB keeps only its first n bytes; the
// same file mapped (as the programs read a regular file) reads the same.
TEST(Read, RowWordsSplitAcrossChunks) {
  const std::uint64_t seed = 5;
  std::mt19937_64 rng(seed);
  const int m = 9000, n = 150;
  auto rows = testing::RandomRows(rng, m, n, 0.3, 0.2, true);
  rows[4000] = std::string(3 << 20, '1') + "#";  // only the first 150 bytes count
  const std::string text = testing::InstanceText(rows, m, n);
  const std::string path = ::testing::TempDir() + "kordavin_chunks.in";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
  }
  ByteGrid s;
  ReadBytesText(s, text);
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  const Grid streamed = ReadStream(stream, path);
  std::fclose(stream);
  const Grid mapped = Read(path.c_str());
  std::remove(path.c_str());
  ExpectSameCells(streamed, s);
  ExpectSameCells(mapped, s);
}

// A mapped file cut short by another process while it is read: one clear
// line and status 1, not a crash by SIGBUS; the handler from before the
// mapping is back once it ends.
TEST(ReadDeathTest, AFileCutShortWhileMappedEndsWithOneLine) {
  const std::string path = ::testing::TempDir() + "kordavin_cut.in";
  const std::string text(std::size_t{1} << 20, '0');
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
  }
  const int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct sigaction before {
  }, now{};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
  {
    const MappedFile mapped(fd, "cut.in");
    EXPECT_EQ(mapped.bytes().size(), text.size());
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, before.sa_handler);
  }
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, before.sa_handler);
  EXPECT_EXIT(
      {
        const MappedFile mapped(fd, "cut.in");
        if (mapped.bytes().size() != text.size() || ftruncate(fd, 0) != 0) std::_Exit(2);
        volatile char last = mapped.bytes().back();
        (void)last;
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), ": cut.in: cannot read: the file changed or failed while being read\n");
  close(fd);
  std::remove(path.c_str());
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
      {"200000 200000",
       "the grid of 200000 x 200000 cells is larger than the maximum: m times n rounded up to a "
       "multiple of 64 must not exceed 17179869184"},
      {"300000000 1",  // 300 million cells, but every row takes a 64-bit word
       "the grid of 300000000 x 1 cells is larger than the maximum: m times n rounded up to a "
       "multiple of 64 must not exceed 17179869184"},
      {"3 2 01 01", "expected 3 rows, found 2"},
      {"3 2\n", "expected 3 rows, found 0"},
  };
  for (const auto& entry : cases) {
    const std::string& text = entry.first;
    const std::string& reason = entry.second;
    SCOPED_TRACE(text);
    // The program's reader into bit rows and the byte-grid reader agree.
    const std::vector<std::function<void()>> readers = {
        [&] { ReadText(text); },
        [&] {
          ByteGrid s;
          ReadBytesText(s, text);
        },
    };
    for (const auto& read : readers) {
      try {
        read();
        ADD_FAILURE() << "accepted";
      } catch (const Failure& e) {
        EXPECT_EQ(e.file(), "kordavin07.in");
        EXPECT_EQ(std::string(e.what()), "kordavin07.in: " + reason);
      }
    }
  }
}

// How the bytes after the header lay the rows out, for the reader on
// several threads: the first four regularly (a row word every d bytes), the
// rest not, each in one place.
enum class RowLayout {
  kLines,
  kCrLf,
  kSpaces,
  kJunkAfterTheLast,
  kOneSeparatorLonger,
  kOneRowShort,
  kOneRowLong,
  kOneRowSplit,
  kLastRowMissing,
  kLastRowCut,
};
constexpr int kRowLayouts = 10;
bool IsRegular(RowLayout layout) { return layout <= RowLayout::kJunkAfterTheLast; }

// The bytes after "M N" for rows of n bytes (none whitespace) laid out as
// `layout` says; `odd` is the row that differs.
std::string RowsText(std::vector<std::string> rows, RowLayout layout, std::size_t odd, std::mt19937_64& rng) {
  const std::size_t n = rows[0].size();
  std::string separator = layout == RowLayout::kCrLf     ? "\r\n"
                          : layout == RowLayout::kSpaces ? std::string(1 + rng() % 3, ' ')
                                                         : "\n";
  if (layout == RowLayout::kOneRowShort) rows[odd].pop_back();
  if (layout == RowLayout::kOneRowLong) rows[odd] += rows[odd][0];
  if (layout == RowLayout::kOneRowSplit) rows[odd][rng() % n] = ' ';
  if (layout == RowLayout::kLastRowMissing) rows.pop_back();
  if (layout == RowLayout::kLastRowCut) rows.back().pop_back();
  std::string text = rng() % 2 == 0 ? "\n" : " \t\n ";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    text += rows[i];
    const bool last = i + 1 == rows.size();
    if (!last) text += separator + (layout == RowLayout::kOneSeparatorLonger && i == odd ? " " : "");
  }
  if (layout == RowLayout::kJunkAfterTheLast) text += separator + "junk 1#1 \n";
  else if (layout != RowLayout::kLastRowCut && rng() % 2 == 0) text += separator;
  return text;
}

// Random grids in every layout, in blocks of a row to a few, on one to eight
// threads: a regular layout reads as on one thread ('#' words and all, the
// first '#' early, late or nowhere), any other is left to one thread.
TEST(Read, RowBlocksOnThreadsReadAsOneThread) {
  const std::uint64_t seed = 11;
  std::mt19937_64 rng(seed);
  const int widths[] = {1, 2, 63, 64, 65, 130};
  const unsigned threads[] = {1, 2, 3, 8};
  for (int round = 0; round < 600; ++round) {
    const auto layout = static_cast<RowLayout>(round % kRowLayouts);
    const int m = 3 + static_cast<int>(rng() % 30);
    const int n = widths[rng() % std::size(widths)];
    if (n < 2 && (layout == RowLayout::kOneRowShort || layout == RowLayout::kLastRowCut)) continue;
    const int hashes = static_cast<int>(rng() % 3);  // none, anywhere, only in the second half of the rows
    auto rows = testing::RandomRows(rng, m, n, 0.3, hashes == 0 ? 0.0 : 0.2, false);
    for (std::size_t i = 0; hashes == 2 && i < rows.size() / 2; ++i)
      std::replace(rows[i].begin(), rows[i].end(), '#', '0');
    // Any row; for a longer separator, not row 0's, which sets the distance, nor the last row's.
    const std::size_t odd = layout == RowLayout::kOneSeparatorLonger ? 1 + rng() % static_cast<std::size_t>(m - 2)
                                                                     : rng() % static_cast<std::size_t>(m);
    const std::string rest = RowsText(rows, layout, odd, rng);
    const std::string text = std::to_string(m) + " " + std::to_string(n) + rest;
    const unsigned t = threads[rng() % std::size(threads)];
    const std::size_t block_bytes = 1 + rng() % static_cast<std::size_t>(4 * (n + 2));
    Grid g;
    g.Allocate(m, n);
    const bool regular = ReadRegularRows(rest, g, {.threads = t, .block_bytes = block_bytes});
    const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " threads " +
                              std::to_string(t) + " block bytes " + std::to_string(block_bytes) + "\n" +
                              testing::Show(rows, m, n);
    ASSERT_EQ(regular, IsRegular(layout)) << where;
    if (!regular) continue;
    ByteGrid s;
    ReadBytesText(s, text);
    ExpectSameCells(g, s);
    ASSERT_FALSE(HasFatalFailure()) << where;
    ASSERT_EQ(g.has_hash(), ReadText(text).has_hash()) << where;
  }
}

// Through Read on files large enough to be read on every processor: a
// regular file as one thread reads it, a file with one row out of place
// read again on one thread, a file cut short with the one thread's message.
TEST(Read, LargeFilesReadAsOneThreadReadsThem) {
  const std::uint64_t seed = 13;
  std::mt19937_64 rng(seed);
  const int m = 3000, n = 3000;  // 9 MB: above the size read on several threads
  auto rows = testing::RandomRows(rng, m, n, 0.3, 0.0, false);
  rows[2500][7] = '#';  // the first '#' far from the first block
  const std::string path = ::testing::TempDir() + "kordavin_large.in";
  for (const RowLayout layout : {RowLayout::kLines, RowLayout::kOneRowShort, RowLayout::kLastRowMissing}) {
    const std::string text = std::to_string(m) + " " + std::to_string(n) + RowsText(rows, layout, 1700, rng);
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
      std::fclose(f);
    }
    if (layout == RowLayout::kLastRowMissing) {
      try {
        (void)Read(path.c_str());
        ADD_FAILURE() << "a file cut short was accepted";
      } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), path + ": expected 3000 rows, found 2999");
      }
      continue;
    }
    const Grid g = Read(path.c_str());
    ByteGrid s;
    ReadBytesText(s, text);
    ExpectSameCells(g, s);
    EXPECT_TRUE(g.has_hash());
  }
  std::remove(path.c_str());
}

TEST(Read, SizesTheListsForEveryWave) {
  // Two recordable cells, but the first wave lists all n = 3 starts.
  ByteGrid s;
  ReadBytesText(s, "2 3 111 1#0");
  EXPECT_GE(s.c1.size(), 3u);
  EXPECT_GE(s.c2.size(), 3u);
  EXPECT_EQ(s.swept.size(), 6u);
}

}  // namespace
}  // namespace kordavin::internal
