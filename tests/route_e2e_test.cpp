// route_e2e_test.cpp - kordavin-route as a user runs it, in fresh folders
// (tests/folder.h): the route on stdout or in a file, standard input and
// output, the check's verdicts and exit statuses (0 valid, 1 invalid, 2
// trouble), the picture file, --help and --version, bad usage, every
// user-caused failure, outputs written whole or not at all (a failure
// after the work, a signal, permissions and links kept), a route of any
// length checked in bounded memory, and the progress line on a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "folder.h"

namespace {

using namespace kordavin::internal::testing;
namespace fs = std::filesystem;

Outcome Route(const Folder& d, const std::string& args, const std::string& input = "/dev/null", long limit_kb = 0) {
  return d.Run(KORDAVIN_ROUTE, args, limit_kb, input);
}

// The names in the folder, hidden ones included: a temporary file left
// behind shows here.
std::set<std::string> Names(const Folder& d) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(d.path())) names.insert(e.path().filename().string());
  return names;
}

bool Instrumented() { return std::string(KORDAVIN_WRAPPER).size() > 0 || KORDAVIN_SANITIZED; }

const std::string kMaze = "5 5\n00000\n11110\n00#00\n01111\n00000\n";
const std::string kRoute = "3\n0 4\n2 4\n2 0\n4 0\n";
const std::string kHint = "Try 'kordavin-route --help' for more information.\n";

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
  EXPECT_EQ(Route(d, "maze.in -q").out, kRoute);  // options after the input
  Put(d / "none.in", "3 3\n000\n111\n000\n");
  const Outcome none = Route(d, "none.in");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "NO SOLUTION\n");
}

TEST(RouteEndToEnd, WritesTheRouteToAFileOrStandardOutput) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  for (const std::string args : {"-o route.txt", "--output=route.txt", "--out route.txt", "-qoroute.txt"}) {
    fs::remove(d / "route.txt");
    const Outcome r = Route(d, args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(Slurp(d / "route.txt"), kRoute) << args;
  }
  const Outcome dash = Route(d, "-o -");
  EXPECT_EQ(dash.out, kRoute);
  EXPECT_FALSE(fs::exists(d / "-"));
  EXPECT_EQ(Names(d), (std::set<std::string>{"kordavin07.in", "route.txt"}));
}

TEST(RouteEndToEnd, ExitStatusesTellValidInvalidAndTrouble) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  Put(d / "short.txt", kRoute);
  Put(d / "long.txt", "4\n0 4\n2 4\n2 3\n2 0\n4 0\n");
  Put(d / "bad.txt", "3\n0 4\n2 4\n2 0\n4 1\n");
  Put(d / "far.txt", "3\n0 4\n2 4\n4 2147483648\n4 0\n");
  Put(d / "none.txt", "NO SOLUTION\n");
  Put(d / "garbage.txt", "three\n");
  Put(d / "late-garbage.txt", "3\n9 9\n2 4\n2 0\n4 0\nfour\n");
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
      {"--check far.txt", "/dev/null", 1, "",
       "kordavin-route: far.txt: line 4: cell (4, 2147483648) lies outside the 5 x 5 grid\n"},
      {"--check none.txt", "/dev/null", 1, "",
       "kordavin-route: none.txt: the route says NO SOLUTION, but the grid has a route of 3 slides\n"},
      {"--check garbage.txt", "/dev/null", 2, "",
       "kordavin-route: garbage.txt: line 1: expected the number of slides or NO SOLUTION, found \"three\"\n"},
      {"--check late-garbage.txt", "/dev/null", 2, "",
       "kordavin-route: late-garbage.txt: line 6: expected a cell as two numbers \"i j\", found \"four\"\n"},
      {"--check missing.txt", "/dev/null", 2, "",
       "kordavin-route: missing.txt: cannot open: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = Route(d, c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
  Put(d / "closed.in", "3 3\n000\n111\n000\n");
  const Outcome none = Route(d, "closed.in --check none.txt");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "valid: NO SOLUTION\n");
}

TEST(RouteEndToEnd, DrawsAPicture) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  const Outcome r = Route(d, "--png maze.png --heat --size 100 -o /dev/null");
#if KORDAVIN_PICTURES
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(d / "maze.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  // To standard output, with the route in a file.
  const Outcome piped = Route(d, "--png=- -o route.txt");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(Slurp(d / "route.txt"), kRoute);
  // The explorer's page, beside the picture with its own heat, and to
  // standard output; the browser tests (tests/browser/) look inside.
  const Outcome both = Route(d, "--png maze.png --heat --html maze.html");
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, kRoute);
  const std::string page = Slurp(d / "maze.html");
  EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(page.find("\"name\":\"kordavin07.in\",\"m\":5,\"n\":5,\"block\":1"), std::string::npos);
  EXPECT_NE(page.find("\"slides\":3,\"shortest\":3,\"checked\":false,\"largest\":2"), std::string::npos);
  EXPECT_EQ(page.find("KORDAVIN_"), std::string::npos);
  const Outcome html = Route(d, "--html - -o verdict.txt -c route.txt");
  EXPECT_EQ(html.status, 0) << html.err;
  EXPECT_NE(html.out.find("\"slides\":3,\"shortest\":3,\"checked\":true"), std::string::npos);
  EXPECT_NE(html.out.find("\"route_cells\":4,"), std::string::npos);  // the checked route's cells, drawn
  EXPECT_EQ(Slurp(d / "verdict.txt"), "valid: 3 slides (shortest: 3)\n");
  // A name that would end the script element, or is not UTF-8, is escaped.
  Put(d / "<b>&\xff.in", kMaze);
  const Outcome odd = Route(d, "'<b>&\xff.in' --html - -o /dev/null");
  EXPECT_EQ(odd.status, 0) << odd.err;
  EXPECT_NE(odd.out.find("\"name\":\"\\u003cb\\u003e\\u0026\\u00ff.in\""), std::string::npos);
  EXPECT_EQ(odd.out.find("<b>&"), std::string::npos);
#else
  // A build without the drawing libraries says so in one line, and writes
  // nothing.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kordavin-route: this build draws no pictures: rebuild it with cairo, libpng and fontconfig "
            "(apt-get install libcairo2-dev libpng-dev libfontconfig-dev) to use --png\n");
  EXPECT_FALSE(fs::exists(d / "maze.png"));
#endif
}

// The page needs zlib alone: a build without the picture's libraries
// writes it too; one without zlib says so in one line, and writes nothing.
TEST(RouteEndToEnd, WritesAPageWithOrWithoutPictures) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  const Outcome r = Route(d, "--html maze.html -o /dev/null");
#if KORDAVIN_PAGES
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string page = Slurp(d / "maze.html");
  EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(page.find("\"slides\":3,\"shortest\":3,\"checked\":false,\"largest\":2"), std::string::npos);
#else
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kordavin-route: this build writes no pages: rebuild it with zlib (apt-get install zlib1g-dev) to use "
            "--html\n");
  EXPECT_FALSE(fs::exists(d / "maze.html"));
#endif
}

TEST(RouteEndToEnd, HelpAndVersion) {
  Folder d;
  const Outcome help = Route(d, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kordavin-route [OPTION]... [INPUT]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--check=ROUTE"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Outcome version = Route(d, "-V");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("kordavin-route ", 0), 0u);
  EXPECT_NE(version.out.find("\nLicense MIT"), std::string::npos) << version.out;
  EXPECT_TRUE(Names(d).empty());
}

TEST(RouteEndToEnd, BadUsageExitsTwo) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  Put(d / "route.txt", kRoute);
  fs::create_symlink("kordavin07.in", d / "link.in");
  const std::vector<std::pair<std::string, std::string>> cases = {
    {"--frobnicate", "unrecognized option '--frobnicate'"},
    {"-x", "invalid option -- 'x'"},
    {"-o", "option requires an argument -- 'o'"},
    {"--h", "option '--h' is ambiguous; possibilities: '--heat' '--html' '--help'"},
    {"--help=yes", "option '--help' doesn't allow an argument"},
    {"a.in b.in", "more than one input: 'b.in'"},
    {"--heat", "--heat draws into the picture: give --png FILE too"},
    {"--size 0", "--size takes a number of pixels from 1 to 30000, not '0'"},
    {"--size=12x", "--size takes a number of pixels from 1 to 30000, not '12x'"},
    {"-c - -", "the grid and the route cannot both come from standard input"},
    {"-o ''", "an empty file name"},
    {"-o kordavin07.in", "-o would overwrite the input 'kordavin07.in'"},
    {"-o link.in", "-o would overwrite the input 'kordavin07.in'"},
    {"link.in -o ./kordavin07.in", "-o would overwrite the input 'link.in'"},
    {"-c route.txt -o route.txt", "-o would overwrite the route to check 'route.txt'"},
#if KORDAVIN_PICTURES
    {"-o same.png --png same.png", "-o and --png name the same file 'same.png'"},
    {"-o x/../same.png --png same.png", "-o and --png name the same file 'x/../same.png'"},
    {"--png -", "the route and the picture cannot both go to standard output: give -o FILE or --png FILE"},
    {"--png kordavin07.in", "--png would overwrite the input 'kordavin07.in'"},
    {"-o r.txt --png - --html -",
     "the page and the picture cannot both go to standard output: give --png FILE or --html FILE"},
    {"--png same --html ./same", "--png and --html name the same file 'same'"},
#endif
#if KORDAVIN_PAGES
    {"--html -", "the page and the route cannot both go to standard output: give -o FILE or --html FILE"},
    {"-o same --html same", "-o and --html name the same file 'same'"},
    {"--html link.in", "--html would overwrite the input 'kordavin07.in'"},
#endif
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = Route(d, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err, "kordavin-route: " + message + "\n" + kHint) << args;
  }
  EXPECT_EQ(Names(d), (std::set<std::string>{"kordavin07.in", "link.in", "route.txt"}));
  EXPECT_EQ(Slurp(d / "kordavin07.in"), kMaze);
}

TEST(RouteEndToEnd, FailuresNameTheFileAndExitTwo) {
  Folder d;
  Put(d / "bad.in", "3 x\n");
  Put(d / "kordavin07.in", kMaze);
  fs::create_directory(d / "folder");
  struct Case {
    std::string args, input, err;
  };
  const std::vector<Case> cases = {
      {"missing.in", "/dev/null", "kordavin-route: missing.in: cannot open: No such file or directory\n"},
      {"bad.in", "/dev/null",
       "kordavin-route: bad.in: expected the number of columns (a decimal integer), found 'x'\n"},
      {"-", "bad.in",
       "kordavin-route: standard input: expected the number of columns (a decimal integer), found 'x'\n"},
      {"-o folder", "/dev/null", "kordavin-route: folder: cannot open: Is a directory\n"},
      {"-o no/such/route.txt", "/dev/null",
       "kordavin-route: no/such/route.txt: cannot open: No such file or directory\n"},
      {"-o /dev/full", "/dev/null", "kordavin-route: /dev/full: cannot write: No space left on device\n"},
      // A file that exists, in a folder that takes no new file: root may
      // write it, but not beside it.
      {"-o /proc/version", "/dev/null",
       access("/proc/version", W_OK) == 0
           ? "kordavin-route: /proc/version: cannot create the temporary file to write it in /proc: "
             "No such file or directory\n"
           : "kordavin-route: /proc/version: cannot open: Permission denied\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = Route(d, c.args, c.input);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
  EXPECT_EQ(Names(d), (std::set<std::string>{"bad.in", "folder", "kordavin07.in"}));
}

// A failure anywhere leaves every output as it was: nothing on stdout, no
// file made, an earlier file unchanged, no temporary file left.
TEST(RouteEndToEnd, OutputsAreWholeOrNotThere) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  Put(d / "bad-route.txt", "3\n0 4\n2 4\n2 0\n4 1\n");
  struct Case {
    std::string args;
    int status;
  };
  std::vector<Case> cases = {
      {"-o new.txt -c bad-route.txt", 1},  // an invalid route
      {"-o new.txt missing.in", 2},        // an input that is not there
      {"-o old.txt -c bad-route.txt", 1},
  };
#if KORDAVIN_PICTURES
  cases.push_back({"--png /missing/x.png", 2});             // stdout untouched
  cases.push_back({"-o new.txt --png /missing/x.png", 2});  // checked before any work
  cases.push_back({"-o old.txt --png no/such.png", 2});
  cases.push_back({"-o /dev/full --png new.png", 2});  // fails after the work
  cases.push_back({"-o old.txt --png /dev/full", 2});
  cases.push_back({"-o old.txt --png new.png --html /dev/full", 2});
#endif
#if KORDAVIN_PAGES
  cases.push_back({"-o new.txt --html no/such.html", 2});
  cases.push_back({"-o /dev/full --html new.html", 2});
#endif
  for (const Case& c : cases) {
    Put(d / "old.txt", "earlier\n");
    const Outcome r = Route(d, c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_EQ(Slurp(d / "old.txt"), "earlier\n") << c.args;
    EXPECT_EQ(Names(d), (std::set<std::string>{"bad-route.txt", "kordavin07.in", "old.txt"})) << c.args;
  }
}

// A file replaced keeps its permissions, a new one gets 0666 less the
// umask, and a symbolic link keeps pointing at the file it names.
TEST(RouteEndToEnd, ReplacedFilesKeepPermissionsAndLinks) {
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  Put(d / "kept.txt", "earlier\n");
  fs::permissions(d / "kept.txt", fs::perms(0640));
  Put(d / "target.txt", "earlier\n");
  fs::create_symlink("target.txt", d / "link.txt");
  ASSERT_EQ(
      d.Script("umask 022 && " + Folder::Command(KORDAVIN_ROUTE) + " -o kept.txt && " +
               Folder::Command(KORDAVIN_ROUTE) + " -o new.txt && " + Folder::Command(KORDAVIN_ROUTE) + " -o link.txt")
          .status,
      0);
  EXPECT_EQ(Slurp(d / "kept.txt"), kRoute);
  EXPECT_EQ(fs::status(d / "kept.txt").permissions(), fs::perms(0640));
  EXPECT_EQ(fs::status(d / "new.txt").permissions(), fs::perms(0644));
  EXPECT_TRUE(fs::is_symlink(d / "link.txt"));
  EXPECT_EQ(Slurp(d / "target.txt"), kRoute);
}

// Killed while it waits for its input (a pipe nobody writes), the program
// leaves neither the output nor its temporary file. (SIGINT and SIGQUIT are
// handled alike, but a shell starts its background jobs with them ignored,
// and an ignored signal stays ignored.)
TEST(RouteEndToEnd, ASignalLeavesNoFile) {
  Folder d;
  for (const std::string signal : {"TERM", "HUP"}) {
    const Outcome r = d.Script("mkfifo grid.in && (" + Folder::Command(KORDAVIN_ROUTE) +
                               " grid.in -o route.txt & pid=\\$!; "
                               "until ls -A | grep -q '^[.]route[.]txt[.]'; do sleep 0.05; done; "
                               "kill -" +
                               signal + " \\$pid; wait \\$pid; echo status \\$?); rm grid.in");
    EXPECT_NE(r.out.find("status 1"), std::string::npos) << signal << ": " << r.out << r.err;  // 128 + the signal
    EXPECT_TRUE(Names(d).empty()) << signal;
  }
}

// A route of four million slides is checked within 30 MB of address space
// beyond what a tiny run takes; a gigabyte line with no newline is refused
// at once.
TEST(RouteEndToEnd, ChecksALongRouteInBoundedMemory) {
  if (Instrumented()) GTEST_SKIP() << "address-space limit under instrumentation";
  Folder d;
  Put(d / "grid.in", "2 2\n00\n00\n");
  long base = 0;  // the least limit under which a tiny check runs
  for (long limit = 8000; limit <= 200000 && base == 0; limit += 4000) {
    Put(d / "tiny.txt", "1\n0 0\n1 0\n");
    if (Route(d, "grid.in --check tiny.txt", "/dev/null", limit).status == 0) base = limit;
  }
  ASSERT_GT(base, 0);
  const std::string limit = "ulimit -v " + std::to_string(base + 30000) + " && ";
  const Outcome long_route = d.Script("(echo 4000000; yes '0 0\n0 1' | head -n 4000000; echo '1 1') | (" + limit +
                                      Folder::Command(KORDAVIN_ROUTE) + " grid.in --check -)");
  EXPECT_EQ(long_route.err, "");
  EXPECT_EQ(long_route.out, "valid: 4000000 slides (shortest: 1)\n");
  const Outcome long_line = d.Script("head -c 1073741824 /dev/zero | tr '\\\\0' 1 | (" + limit +
                                     Folder::Command(KORDAVIN_ROUTE) + " grid.in --check -)");
  EXPECT_EQ(long_line.err,
            "kordavin-route: standard input: line 1: longer than 4096 bytes, which no route's line is\n");
}

// Every memory failure is one line that names what did not fit, exit 2.
TEST(RouteEndToEnd, MemoryFailuresSayWhatDidNotFit) {
  if (Instrumented()) GTEST_SKIP() << "address-space limit under instrumentation";
  Folder d;
  // 3000 rows of open cells with a wall, down one side and up the other:
  // a route of a few slides over 3000 x 1000 cells.
  std::string grid = "3000 1000\n";
  for (int i = 0; i < 3000; ++i)
    grid += (i > 0 && i < 2999 ? "0" + std::string(998, '1') + "0" : std::string(1000, '0')) + "\n";
  Put(d / "grid.in", grid);
  std::set<std::string> seen;
  bool answered = false;
  for (long limit = 8000; limit <= 200000 && !answered; limit += 250) {
    const Outcome r = Route(d, "grid.in -o route.txt", "/dev/null", limit);
    if (r.status == 127) continue;  // the loader could not map the libraries
    if (r.status == 0) {
      answered = true;
      continue;
    }
    EXPECT_EQ(r.status, 2) << limit << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("kordavin-route: ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(d / "route.txt"));
    seen.insert(r.err);
  }
  EXPECT_TRUE(answered);
  std::string all;
  for (const std::string& e : seen) all += e;
  EXPECT_NE(all.find("kordavin-route: grid.in: no memory for the route's slide counts (2 bits a cell: 1 MB)\n"),
            std::string::npos)
      << all;
}

// On a terminal a run of over a second shows its progress on stderr, one
// line rewritten in place and erased at the end; --quiet shows none.
TEST(RouteEndToEnd, ProgressOnATerminalOnly) {
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) for a pseudo-terminal";
  Folder d;
  Put(d / "kordavin07.in", kMaze);
  auto slow = [&](const std::string& options) {
    return d.Script(
        "rm -f grid.in && mkfifo grid.in && ((sleep 1.5; cat kordavin07.in) > grid.in &) && "
        "script -qec \\\"" +
        Folder::Command(KORDAVIN_ROUTE) + " grid.in " + options + "\\\" /dev/null");
  };
  const Outcome shown = slow("-o route.txt");
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("\rkordavin-route: grid.in: reading the grid, 1."), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.substr(shown.out.size() - 4), "\r\x1b[K") << shown.out;  // erased at the end
  EXPECT_EQ(Slurp(d / "route.txt"), kRoute);
  EXPECT_EQ(slow("-o route.txt --quiet").out, "");
  // The route on the same terminal starts on a clean line.
  const std::string both = slow("").out;
  EXPECT_NE(both.find("\r\x1b[K3\r\n0 4\r\n"), std::string::npos) << both;
}

}  // namespace
