// main.cpp - kordavin-route: prints one shortest route through a grid,
// checks a route, and draws the grid as a picture.
//
// Contract (the usage text below is the user's view): the grid is read by
// the rules and with the errors of kordavin. Output goes to stdout or the
// -o file only on success. A user-caused failure (input, route or output
// file, memory) or an invalid route: one line "kordavin-route: FILE: reason"
// on stderr, exit 1. Bad usage: one line and a hint on stderr, exit 2.
// Tested end to end by tests/route_e2e_test.cpp.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "about.h"
#include "answer_file.h"
#include "basics.h"
#include "input.h"
#include "read.h"
#include "route/check.h"
#include "route/picture.h"
#include "search/lee.h"
#include "search/route.h"

namespace kordavin {
namespace {

// Turns a command line into one run: the arguments are parsed and cross-checked first, then the
// grid is read, searched, and the result written as text and, if asked, as a picture. With a route
// to check, the search supplies the shortest count to compare with, and the text becomes a verdict
// in place of the route. Bad usage and failed runs travel as different exception types up to main,
// which alone turns them into a line on stderr and an exit status.
constexpr char kUsage[] = R"usage(Usage: kordavin-route [OPTION]... [INPUT]
Finds one shortest route of slides through the grid in INPUT (default
kordavin07.in; - reads standard input) and prints it: the number of slides,
then one line "i j" for each cell where the piece stands, from the start in
the first row to the goal in the last row. A grid without a route prints
NO SOLUTION.

  -o, --output FILE   write the route (or the check's verdict) to FILE
  -c, --check ROUTE   check the route in ROUTE (- for standard input) for the
                      grid instead of finding one; prints
                      "valid: K slides (shortest: S)"
      --png FILE      also draw the grid and the route into the PNG file FILE
      --heat          in the picture, colour every reached cell by its slide
                      count
      --size PIXELS   at most PIXELS pixels a side for the grid in the
                      picture (default 2000); larger grids are scaled down,
                      each pixel as dark as the share of blocked cells in it
  -h, --help          print this help and exit
  -V, --version       print the version and exit

Exit status: 0 on success, 1 on an error or an invalid route, 2 on bad usage.
)usage";

constexpr char kStdin[] = "standard input";

// Kept apart from Failure so that main can answer it with the hint and exit status 2 instead of 1.
struct UsageError {
  std::string what;
};

// The defaults stand for an empty command line. The optionals tell an option not given from one
// given an empty value, which Parse refuses for the output and the picture.
struct Arguments {
  std::string input = kInputFile;
  std::optional<std::string> output, check, png;
  bool heat = false;
  std::int64_t size = kDefaultPictureSize;
  bool help = false, version = false;
};

// Walks argv once, then tests the combinations, so the order of the options does not matter:
// --heat may come before --png.
Arguments Parse(int argc, char** argv) {
  Arguments a;
  bool input_given = false, options_end = false;
  for (int k = 1; k < argc; ++k) {
    std::string_view arg = argv[k];
    // A lone "-" is an input, not an option, and after "--" every argument is one: "-- -x.in"
    // reads the file -x.in.
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      if (input_given) throw UsageError{"more than one input: '" + std::string(arg) + "'"};
      a.input = std::string(arg);
      input_given = true;
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // Only long options split, and at the first '=': "--png=a=b.png" gives the value "a=b.png",
    // while "-o=x" stays whole and ends as an unknown option.
    std::optional<std::string> inline_value;
    if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
      inline_value = std::string(arg.substr(arg.find('=') + 1));
      arg = arg.substr(0, arg.find('='));
    }
    // Takes the next argument whatever it looks like and moves k past it, so the loop does not
    // read it again as an option: "-o --heat" names a file "--heat".
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (k + 1 >= argc) throw UsageError{"option '" + std::string(arg) + "' needs a value"};
      return argv[++k];
    };
    auto flag = [&](bool& b) {
      if (inline_value) throw UsageError{"option '" + std::string(arg) + "' takes no value"};
      b = true;
    };
    if (arg == "-o" || arg == "--output") {
      a.output = value();
    } else if (arg == "-c" || arg == "--check") {
      a.check = value();
    } else if (arg == "--png") {
      a.png = value();
    } else if (arg == "--heat") {
      flag(a.heat);
    } else if (arg == "--size") {
      const std::string v = value();
      char* end = nullptr;
      // strtoll sets errno on overflow but never clears it, so an error left from earlier would
      // make a good number look out of range.
      errno = 0;
      const long long size = std::strtoll(v.c_str(), &end, 10);
      // The end pointer must have reached the terminator, so "200x" is refused as a whole and not
      // read as 200.
      if (v.empty() || *end != '\0' || errno != 0 || size < 1 || size > 30000) {
        throw UsageError{"--size takes a number of pixels from 1 to 30000, not '" + v + "'"};
      }
      a.size = size;
    } else if (arg == "-h" || arg == "--help") {
      flag(a.help);
    } else if (arg == "-V" || arg == "--version") {
      flag(a.version);
    } else {
      throw UsageError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  if (a.png && !kDrawsPictures) {
    throw UsageError{"this build draws no pictures: rebuild it with cairo, libpng and fontconfig (apt-get install " +
                     std::string(kPicturePackages) + ")"};
  }
  if (a.heat && !a.png) throw UsageError{"--heat draws into the picture: give --png FILE too"};
  // Both would drain the same stream, leaving nothing for the second reader.
  if (a.check && *a.check == "-" && a.input == "-") throw UsageError{"the grid and the route cannot both come from standard input"};
  for (const auto* file : {&a.output, &a.png}) {
    if (*file && file->value().empty()) throw UsageError{"an empty file name"};
  }
  return a;
}

// The user's name for a file argument.
std::string Name(const std::string& arg) { return arg == "-" ? kStdin : arg; }

Grid ReadGrid(const std::string& input) {
  if (input == "-") return ReadStream(stdin, kStdin);
  return Read(input.c_str());
}

// The whole route file, read by the reader's Input (its errors, its chunks).
std::string Slurp(const std::string& arg) {
  // The text is gathered whole, so it takes memory in proportion to the route file; each chunk is
  // copied before it is consumed.
  std::string text;
  auto all = [&text](Input& in) {
    for (std::string_view chunk = in.Window(); !chunk.empty(); chunk = in.Window()) {
      text.append(chunk);
      in.Consume(chunk.size());
    }
  };
  if (arg == "-") {
    Input in(stdin, kStdin);
    all(in);
  } else {
    ReadFile(arg.c_str(), all);
  }
  return text;
}

void WriteOut(const std::optional<std::string>& output, const std::string& text) {
  if (!output) {
    // The flush brings a buffered write error, such as a full disk, to light here, while it can
    // still change the exit status.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      throw Failure("standard output", std::string("cannot write: ") + std::strerror(errno));
    }
    return;
  }
  // Opening with "wb" empties an existing file, so it waits until the text is complete: a failed
  // search or an invalid route leaves the old file as it was.
  std::FILE* file = std::fopen(output->c_str(), "wb");
  if (file == nullptr) throw Failure(*output, std::string("cannot open: ") + std::strerror(errno));
  WriteAndClose(file, *output, text);
}

// The picture's caption: the input, its size, and what the route is.
std::string Caption(const std::string& input, const Grid& grid, const PictureGeometry& g, const std::string& route) {
  std::string text = Name(input) + ": " + std::to_string(grid.m) + " x " + std::to_string(grid.n) + ", " + route;
  if (g.s > 1) text += "; a pixel is " + std::to_string(g.s) + " x " + std::to_string(g.s) + " cells";
  return text;
}

int Run(const Arguments& a) {
  Grid grid = ReadGrid(a.input);
  const std::string input_name = Name(a.input);
  std::optional<RouteText> checked;
  // Parsed ahead of the search, so malformed route text is reported without waiting for one.
  if (a.check) checked = ParseRoute(Slurp(*a.check), Name(*a.check));
  const PictureGeometry geometry = PictureGeometry::Of(grid.m, grid.n, a.size);
  std::optional<HeatMap> heat;
  try {
    if (a.heat) heat.emplace(geometry);
  } catch (const std::bad_alloc&) {
    // Parse lets --heat through only together with --png, so a.png holds a value here.
    throw Failure(*a.png, "no memory for the heat map of " + std::to_string(geometry.width()) + " x " +
                              std::to_string(geometry.height()) + " pixels");
  }
  Route route;
  try {
    LeeScratch scratch(grid.m, grid.n);
    // A check needs only the shortest count, which Lee's answer gives; the heat map is filled
    // through FindRoute, so --heat takes that way even when checking.
    if (checked && !a.heat) {
      route.answer = Lee(grid, scratch);
    } else {
      route = FindRoute(grid, scratch, {}, heat ? &*heat : nullptr);
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory in the scratch or the search is reported against the input and its
    // dimensions, not as main's bare "out of memory".
    throw DoesNotFit(input_name, grid.m, grid.n);
  }
  std::string text;
  // The found route is drawn unless a checked one replaces it below.
  std::vector<Position> drawn = route.cells;
  // V is one less than the number of slides: V = 4 prints "5 slides".
  std::string caption = route.answer.found ? std::to_string(route.answer.V + 1) + " slides" : "NO SOLUTION";
  if (checked) {
    const std::string shortest = route.answer.found ? std::to_string(route.answer.V + 1) : "NO SOLUTION";
    if (checked->no_solution) {
      if (route.answer.found) {
        throw Failure(Name(*a.check), "the route says NO SOLUTION, but the grid has a route of " + shortest + " slides");
      }
      text = "valid: NO SOLUTION\n";
    } else {
      // An empty fault means valid. A longer route than needed still passes, and the verdict shows
      // both counts, as in "valid: 7 slides (shortest: 5)".
      const std::string fault = CheckRoute(grid, *checked);
      if (!fault.empty()) throw Failure(Name(*a.check), fault);
      caption = std::to_string(checked->slides) + " slides (shortest: " + shortest + ")";
      text = "valid: " + caption + "\n";
      drawn = checked->cells;
    }
  } else {
    text = RouteTextOf(route.cells);
  }
  WriteOut(a.output, text);
  if (a.png) DrawPicture(grid, geometry, drawn, heat ? &*heat : nullptr, Caption(a.input, grid, geometry, caption), *a.png);
  return 0;
}

}  // namespace
}  // namespace kordavin

int main(int argc, char** argv) {
  using namespace kordavin;
  Arguments arguments;
  try {
    arguments = Parse(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "kordavin-route: %s\nTry 'kordavin-route --help' for more information.\n", e.what.c_str());
    return 2;
  }
  // Reached only when the whole command line parsed, so an unknown option wins over --help; given
  // both, help wins over version.
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (arguments.version) {
    std::fputs(VersionText("kordavin-route").c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  try {
    return Run(arguments);
  } catch (const Failure& e) {
    std::fprintf(stderr, "kordavin-route: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    // A fixed string, printed without building a message, as memory has just run out.
    std::fputs("kordavin-route: out of memory\n", stderr);
  }
  return 1;
}
