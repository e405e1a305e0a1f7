// e2e_test.cpp - the real binary, run in fresh temporary folders: the answer
// bytes, the exit status, silence on stdout and stderr, each failure (status
// 1, one stderr line, a previous answer file left byte for byte), memory
// limits and a row word of a gigabyte (the fixture: tests/folder.h).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "folder.h"

namespace {

using namespace kordavin::internal::testing;
namespace fs = std::filesystem;
using namespace std::string_literals;

// The program under test, in a folder.
Outcome Kordavin(const Folder& d, const std::string& args = "", long limit_kb = 0) {
  return d.Run(KORDAVIN_BINARY, args, limit_kb);
}

TEST(EndToEnd, SolvesTheBundledExample) {
  Folder d;
  fs::copy_file(KORDAVIN_EXAMPLES "/kordavin07.in", d / "kordavin07.in");
  const Outcome r = Kordavin(d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(d / "kordavin.out"), "2\n");
}

TEST(EndToEnd, WritesTheExactAnswerBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3 3\n000\n000\n000\n", "0\n"},
      {"3 2\n01\n01\n10\n", "1\n"},
      {"3 3\n000\n111\n000\n", "NO SOLUTION"},
      {"0 0\n", "NO SOLUTION"},
  };
  for (const auto& [input, answer] : cases) {
    SCOPED_TRACE(input);
    Folder d;
    Put(d / "kordavin07.in", input);
    const Outcome r = Kordavin(d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(Slurp(d / "kordavin.out"), answer);
  }
}

TEST(EndToEnd, TruncatesALongerPreviousAnswer) {
  Folder d;
  Put(d / "kordavin07.in", "2 2 00 00");
  Put(d / "kordavin.out", "NO SOLUTION and much more text\n");
  EXPECT_EQ(Kordavin(d).status, 0);
  EXPECT_EQ(Slurp(d / "kordavin.out"), "0\n");
}

TEST(EndToEnd, IgnoresArgumentsButHelpAndVersion) {
  Folder d;
  Put(d / "kordavin07.in", "3 2 01 01 10");
  const Outcome r = Kordavin(d, "-h -x --helps --version=1 other.in kordavin07.in");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(Slurp(d / "kordavin.out"), "1\n");
}

// --help and --version print, exit 0, and touch no file: the answer file of
// an earlier run stays, and none is made where there was none.
TEST(EndToEnd, HelpAndVersionTouchNoFile) {
  struct Case {
    std::string args, first_line;
  };
  const std::vector<Case> cases = {
      {"--help", "Usage: kordavin\n"},
      {"--version", "kordavin " KORDAVIN_VERSION "\n"},
      {"x --version --help", "kordavin " KORDAVIN_VERSION "\n"},
      {"--help --version", "Usage: kordavin\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Folder with, without;
    Put(with / "kordavin07.in", "3 2 01 01 10");
    Put(with / "kordavin.out", "earlier");
    for (const Folder* d : {&with, &without}) {
      const Outcome r = Kordavin(*d, c.args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.first_line);
    }
    EXPECT_EQ(Slurp(with / "kordavin.out"), "earlier");
    EXPECT_FALSE(fs::exists(without / "kordavin.out"));
  }
  Folder d;
  const std::string licence = Kordavin(d, "--version").out;
  EXPECT_NE(licence.find("Copyright (C) 2026 the kordavin developers.\nLicense MIT"), std::string::npos) << licence;
}

// Each input failure: status 1, exactly one stderr line, nothing on stdout,
// and the answer file of an earlier run left as it was.
TEST(EndToEnd, InputFailuresLeaveThePreviousAnswer) {
  struct Case {
    const char* name;
    std::string input;  // "<none>" for no file, "<dir>" for a folder
    std::string error;
  };
  const std::vector<Case> cases = {
      {"missing", "<none>", "cannot open: No such file or directory"},
      {"a folder", "<dir>", "cannot read: Is a directory"},
      {"empty", "", "expected the number of rows (a decimal integer), found end of file"},
      {"n missing", "3", "expected the number of columns (a decimal integer), found end of file"},
      {"not a number", "3 two", "expected the number of columns (a decimal integer), found 't'"},
      {"too large", "4294967296 1", "the number of rows 4294967296 is outside the signed 32-bit range"},
      {"negative", "-3 3 000 000 000", "the grid size -3 x 3 is negative"},
      {"over the maximum", "200000 200000",
       "the grid of 200000 x 200000 cells is larger than the maximum: m times n rounded up to a "
       "multiple of 64 must not exceed 17179869184"},
      {"rows missing", "4 2\n01\n10\n", "expected 4 rows, found 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder d;
    if (c.input == "<dir>") {
      fs::create_directory(d / "kordavin07.in");
    } else if (c.input != "<none>") {
      Put(d / "kordavin07.in", c.input);
    }
    Put(d / "kordavin.out", "7\n");
    const Outcome r = Kordavin(d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kordavin: kordavin07.in: " + c.error + "\n");
    EXPECT_EQ(Slurp(d / "kordavin.out"), "7\n");
  }
}

TEST(EndToEnd, InputFailuresCreateNoAnswerFile) {
  Folder d;
  Put(d / "kordavin07.in", "2 2 00");
  EXPECT_EQ(Kordavin(d).status, 1);
  EXPECT_FALSE(fs::exists(d / "kordavin.out"));
}

TEST(EndToEnd, AnswerFileThatIsAFolder) {
  Folder d;
  Put(d / "kordavin07.in", "2 2 00 00");
  fs::create_directory(d / "kordavin.out");
  const Outcome r = Kordavin(d);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kordavin: kordavin.out: cannot open for writing: Is a directory\n");
}

TEST(EndToEnd, AnswerFileOnAFullDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* input : {"2 2 00 00", "2 2 00 11"}) {  // "0\n" and "NO SOLUTION"
    SCOPED_TRACE(input);
    Folder d;
    Put(d / "kordavin07.in", input);
    fs::create_symlink("/dev/full", d / "kordavin.out");
    const Outcome r = Kordavin(d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kordavin: kordavin.out: cannot write: No space left on device\n");
  }
}

// Address-space limits do not mix with the sanitizers' shadow memory or with
// valgrind, and a gigabyte under either takes minutes.
bool Instrumented() {
#if defined(KORDAVIN_SANITIZED)
  return true;
#else
  return std::string(KORDAVIN_WRAPPER).size() > 0;
#endif
}

// 60000 x 60000 is within the maximum, but needs 1.8 GB: with 400 MB of
// address space the allocation fails, and that is an error, not a crash.
TEST(EndToEnd, GridThatDoesNotFitInMemory) {
  if (Instrumented()) GTEST_SKIP() << "address-space limit under instrumentation";
  Folder d;
  Put(d / "kordavin07.in", "60000 60000\n");
  Put(d / "kordavin.out", "7\n");
  const Outcome r = Kordavin(d, "", 400000);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kordavin: kordavin07.in: the grid of 60000 x 60000 cells does not fit in memory\n");
  EXPECT_EQ(Slurp(d / "kordavin.out"), "7\n");
}

// Address-space limits from where the loader can barely start the program
// to where the grid fits: every run that the program itself starts ends
// either with the answer or with one line that names the input file (the
// file's mapping, or the read buffer where it cannot be mapped, the
// planes, the lists or the narrow engine's memory failing), the answer
// file untouched. The open grid of 1000 x 1000 (a megabyte mapped, half a
// megabyte of planes) takes the wide engine; the one of 5000 x 64 the
// narrow engine, its memory on a huge page of its own, which must fail
// before the answer file is opened too.
TEST(EndToEnd, EveryMemoryFailureNamesTheInputFile) {
  if (Instrumented()) GTEST_SKIP() << "address-space limit under instrumentation";
  auto open_grid = [](int m, int n) {
    std::string text = std::to_string(m) + " " + std::to_string(n) + "\n";
    for (int i = 0; i < m; ++i) text += std::string(static_cast<std::size_t>(n), '0') + "\n";
    return text;
  };
  for (const std::string& grid : {open_grid(1000, 1000), open_grid(5000, 64)}) {
    SCOPED_TRACE(grid.substr(0, grid.find('\n')));
    Folder d;
    Put(d / "kordavin07.in", grid);
    int failures = 0, answers = 0;
    for (long limit_kb = 3000; limit_kb <= 40000; limit_kb += 250) {
      SCOPED_TRACE("ulimit -v " + std::to_string(limit_kb));
      Put(d / "kordavin.out", "7\n");
      const Outcome r = Kordavin(d, "", limit_kb);
      if (r.status == 127) continue;  // the loader could not map the libraries
      EXPECT_EQ(r.out, "");
      if (r.status == 0) {
        ++answers;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Slurp(d / "kordavin.out"), "0\n");
        continue;
      }
      ++failures;
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.rfind("kordavin: kordavin07.in: ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(Slurp(d / "kordavin.out"), "7\n");
    }
    EXPECT_GT(failures, 0) << "no limit made the program itself fail";
    EXPECT_GT(answers, 0) << "no limit let the program answer";
  }
}

// A row word of a gigabyte, streamed through a pipe, is read within 200 MB of
// address space: only its first n bytes are kept.
TEST(EndToEnd, GigabyteRowWordInBoundedMemory) {
  if (Instrumented()) GTEST_SKIP() << "address-space limit under instrumentation";
  Folder d;
  const std::string fifo = (d / "kordavin07.in").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string writer =
      "bash -c \"(printf '2 3\\n'; head -c 1073741824 /dev/zero | tr '\\\\0' 1; "
      "printf '\\n000\\n') > '" +
      fifo + "'\" &";
  ASSERT_EQ(std::system(writer.c_str()), 0);
  const Outcome r = Kordavin(d, "", 200000);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Row 0 is "111": blocked starts, which still slide down onto row 1.
  EXPECT_EQ(Slurp(d / "kordavin.out"), "0\n");
}

// A side x side grid without '#', each cell blocked with `percent`% chance.
std::string RandomGridText(int side, int percent) {
  std::string text = std::to_string(side) + " " + std::to_string(side) + "\n";
  std::uint64_t x = 7;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      x = x * 6364136223846793005u + 1442695040888963407u;  // 64-bit LCG, upper bits
      text += (x >> 33) % 100 < static_cast<std::uint64_t>(percent) ? '1' : '0';
    }
    text += '\n';
  }
  return text;
}

// The grid in `d` gives the same answer, silently, within `limit_kb` of
// address space as without a limit; returns that answer.
std::string ExpectSameAnswerWithin(const Folder& d, long limit_kb) {
  const Outcome roomy = Kordavin(d);
  EXPECT_EQ(roomy.status, 0) << roomy.err;
  const std::string answer = Slurp(d / "kordavin.out");
  const Outcome tight = Kordavin(d, "", limit_kb);
  EXPECT_EQ(tight.status, 0) << tight.err;
  EXPECT_EQ(tight.err, "");
  EXPECT_EQ(Slurp(d / "kordavin.out"), answer);
  return answer;
}

// On a large grid without '#', a second search runs from the last row where
// there is memory for it; where there is not, the first row's search answers
// alone, and the answer is the same. 8192 x 8192, 45% blocked: the first
// row's search takes about 52 MB of address space, the second about 30 MB
// more and its thread's stack, so 60 MB leave it out.
TEST(EndToEnd, SameAnswerWithoutMemoryForTheSearchFromTheLastRow) {
  if (Instrumented()) GTEST_SKIP() << "address-space limit under instrumentation";
  Folder d;
  Put(d / "kordavin07.in", RandomGridText(8192, 45));
  EXPECT_NE(ExpectSameAnswerWithin(d, 60000), "NO SOLUTION");
}

// The README's memory figure holds under an address-space limit: a grid
// without '#' needs 4 bits per padded cell and about 20 MB more (program,
// read buffer, lists), never the '#' plane it does not use. 8192 x 8192:
// 32 MiB of bit rows, run within 32 MiB + 24 MiB.
TEST(EndToEnd, GridWithoutHashRunsWithinTheDocumentedMemory) {
  if (Instrumented()) GTEST_SKIP() << "address-space limit under instrumentation";
  Folder d;
  Put(d / "kordavin07.in", RandomGridText(8192, 30));
  ExpectSameAnswerWithin(d, (32 + 24) * 1024);
}

// Root writes through missing permissions, so these only run as a user.
TEST(EndToEnd, AnswerFileWithoutPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores write permissions";
  {
    Folder d;
    Put(d / "kordavin07.in", "2 2 00 00");
    Put(d / "kordavin.out", "7\n");
    fs::permissions(d / "kordavin.out", fs::perms::owner_read);
    const Outcome r = Kordavin(d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kordavin: kordavin.out: cannot open for writing: Permission denied\n");
    EXPECT_EQ(Slurp(d / "kordavin.out"), "7\n");
  }
  {
    Folder d;
    Put(d / "kordavin07.in", "2 2 00 00");
    fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome r = Kordavin(d);
    fs::permissions(d.path(), fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kordavin: kordavin.out: cannot open for writing: Permission denied\n");
    EXPECT_FALSE(fs::exists(d / "kordavin.out"));
  }
}

}  // namespace
