// route_e2e_test.cpp - kordavin-route as a user runs it, in fresh folders
// (tests/folder.h): the route on stdout or in a file, standard input, the
// check's verdicts, the picture file, --help and --version, bad usage
// (exit 2) and every user-caused failure (exit 1, one line on stderr,
// nothing on stdout).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folder.h"

namespace {

using namespace kordavin::testing;
namespace fs = std::filesystem;

Outcome Route(const Folder& d, const std::string& args, const std::string& input = "/dev/null") {
  return d.Run(KORDAVIN_ROUTE, args, 0, input);
}

const std::string kMaze = "5 5\n00000\n11110\n00#00\n01111\n00000\n";
const std::string kRoute = "3\n0 4\n2 4\n2 0\n4 0\n";

TEST(RouteEndToEnd, PrintsTheRouteOfTheDefaultInput) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  const Outcome r = Route(d, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kRoute);
  EXPECT_EQ(r.err, "");
}

TEST(RouteEndToEnd, ReadsANamedFileOrStandardInput) {
  Folder d;
  Put(d / "maze.in", kMaze);
  EXPECT_EQ(Route(d, "maze.in").out, kRoute);
  EXPECT_EQ(Route(d, "-", "maze.in").out, kRoute);
  EXPECT_EQ(Route(d, "-- maze.in").out, kRoute);
  Put(d / "none.in", "3 3\n000\n111\n000\n");
  const Outcome none = Route(d, "none.in");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "NO SOLUTION\n");
}

TEST(RouteEndToEnd, WritesTheRouteToAFile) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  const Outcome r = Route(d, "-o route.txt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Slurp(d / "route.txt"), kRoute);
  EXPECT_EQ(Route(d, "--output=again.txt").status, 0);
  EXPECT_EQ(Slurp(d / "again.txt"), kRoute);
}

TEST(RouteEndToEnd, ChecksRoutes) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  Put(d / "short.txt", kRoute);
  Put(d / "long.txt", "4\n0 4\n2 4\n2 3\n2 0\n4 0\n");
  Put(d / "bad.txt", "3\n0 4\n2 4\n2 0\n4 1\n");
  Put(d / "garbage.txt", "three\n");
  struct Case {
    std::string args, input;
    int status;
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {"--check short.txt", "/dev/null", 0, "valid: 3 slides (shortest: 3)\n", ""},
      {"--check long.txt", "/dev/null", 0, "valid: 4 slides (shortest: 3)\n", ""},
      {"-c - kordavin07.in", "long.txt", 0, "valid: 4 slides (shortest: 3)\n", ""},
      {"--check bad.txt", "/dev/null", 1, "",
       "kordavin-route: bad.txt: slide 3 from (2, 0) to (4, 1) is not straight along a row, a column or a diagonal\n"},
      {"--check garbage.txt", "/dev/null", 1, "",
       "kordavin-route: garbage.txt: line 1: expected the number of slides or NO SOLUTION, found \"three\"\n"},
      {"--check missing.txt", "/dev/null", 1, "", "kordavin-route: missing.txt: cannot open: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = Route(d, c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

TEST(RouteEndToEnd, DrawsAPicture) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  const Outcome r = Route(d, "--png maze.png --heat --size 100 -o /dev/null");
#if KORDAVIN_PICTURES
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(d / "maze.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  const Outcome missing = Route(d, "--png no/such.png -o /dev/null");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "kordavin-route: no/such.png: cannot open: No such file or directory\n");
#else
  // A build without the drawing libraries says so, and writes nothing.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("kordavin-route: this build draws no pictures: rebuild it with cairo, libpng and fontconfig", 0), 0u)
      << r.err;
  EXPECT_FALSE(fs::exists(d / "maze.png"));
#endif
}

TEST(RouteEndToEnd, HelpAndVersion) {
  Folder d;
  const Outcome help = Route(d, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kordavin-route [OPTION]... [INPUT]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--check ROUTE"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Outcome version = Route(d, "-V");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("kordavin-route ", 0), 0u);
}

TEST(RouteEndToEnd, BadUsageExitsTwo) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--frobnicate", "unknown option '--frobnicate'"},
      {"-o", "option '-o' needs a value"},
      {"a.in b.in", "more than one input: 'b.in'"},
      {"--heat", "--heat draws into the picture: give --png FILE too"},
      {"--png p.png --size 0", "--size takes a number of pixels from 1 to 30000, not '0'"},
      {"--png p.png --size 12x", "--size takes a number of pixels from 1 to 30000, not '12x'"},
      {"--help=yes", "option '--help' takes no value"},
      {"-c - -", "the grid and the route cannot both come from standard input"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = Route(d, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err, "kordavin-route: " + message + "\nTry 'kordavin-route --help' for more information.\n") << args;
  }
}

TEST(RouteEndToEnd, FailuresNameTheFile) {
  Folder d;
  Put(d / "bad.in", "3 x\n");
  Put(d / "kordavin07.in", kMaze);
  fs::create_directory(d / "folder");
  struct Case {
    std::string args, input, err;
  };
  const std::vector<Case> cases = {
      {"missing.in", "/dev/null", "kordavin-route: missing.in: cannot open: No such file or directory\n"},
      {"bad.in", "/dev/null", "kordavin-route: bad.in: expected the number of columns (a decimal integer), found 'x'\n"},
      {"-", "bad.in", "kordavin-route: standard input: expected the number of columns (a decimal integer), found 'x'\n"},
      {"-o folder", "/dev/null", "kordavin-route: folder: cannot open: Is a directory\n"},
      {"-o no/such/route.txt", "/dev/null", "kordavin-route: no/such/route.txt: cannot open: No such file or directory\n"},
      {"-o /dev/full", "/dev/null", "kordavin-route: /dev/full: cannot write: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = Route(d, c.args, c.input);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

}  // namespace
