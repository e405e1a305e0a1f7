// kordavin_route.cpp - kordavin-route: prints one shortest route through a grid,
// checks a route, draws the grid as a picture and writes it as a page to
// explore in a browser.
//
// Contract (the usage text below is the user's view): the grid is read by
// the rules and with the errors of kordavin. The command line is parsed by
// getopt_long. Every output (-o, --png, --html, standard output) is complete or not
// there at all (programs/output.h): what can fail early (the output folders,
// two outputs on one path, an output on an input) is checked before any
// work, and standard output is written last, once every file is in place.
// Exit status as cmp and diff use it: 0 success (a valid route for
// --check); 1 an invalid route, named on stderr; 2 trouble: bad usage (one
// line and a hint), or a file, input or memory failure (one line
// "kordavin-route: FILE: reason"); nothing on stdout in either case.
// Tested end to end by tests/route_e2e_test.cpp.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "about.h"
#include "basics.h"
#include "draw/explorer.h"
#include "draw/picture.h"
#include "instance/input.h"
#include "instance/read.h"
#include "programs/output.h"
#include "programs/progress.h"
#include "route/check.h"
#include "search/lee.h"
#include "search/memory.h"
#include "search/slide_walk.h"

namespace kordavin::internal {
namespace {

constexpr char kUsage[] = R"usage(Usage: kordavin-route [OPTION]... [INPUT]
Finds one shortest route of slides through the grid in INPUT (default
kordavin07.in; - reads standard input) and prints it: the number of slides
(not less one: kordavin.out says one less), then one line "i j" for each
cell where the piece stands, from the start in the first row to the goal in
the last row. A grid without a route prints NO SOLUTION.

  -o, --output=FILE   write the route (or the check's verdict) to FILE
                      (- for standard output, the default)
  -c, --check=ROUTE   check the route in ROUTE (- for standard input) for the
                      grid instead of finding one; prints
                      "valid: K slides (shortest: S)"
      --png=FILE      also draw the grid and the route into the PNG file FILE
                      (- for standard output, with -o FILE)
      --heat          in the picture, colour every reached cell by its slide
                      count
      --html=FILE     also write the grid to explore in a browser into FILE,
                      one self-contained HTML page (- for standard output,
                      with -o FILE): zoom, pan, each cell's slide count, the
                      waves one by one; where built with its engine, it
                      also edits grids and solves them as they change
                      (echo 0 0 | kordavin-route - --html FILE: a page to
                      start from)
      --size=PIXELS   at most PIXELS pixels a side for the grid in the
                      picture (default 2000); larger grids are scaled down,
                      each pixel as dark as the share of blocked cells in it
  -q, --quiet         show no progress on a terminal
  -h, --help          print this help and exit
  -V, --version       print the version and exit

Every output is written whole or not at all: files through a temporary file
renamed into place, standard output last. On a terminal, a run that lasts
over a second shows its progress on standard error.

Exit status: 0 on success (a valid route with --check), 1 for an invalid
route, 2 on trouble (bad usage, a file that cannot be read or written, an
input that is not a grid, not enough memory).
)usage";

constexpr char kStdin[] = "standard input";
constexpr char kStdout[] = "standard output";

// Bad usage: the line to print before the hint.
struct UsageError {
  std::string what;
  bool hint = true;
};

struct Arguments {
  std::string input = kInputFile;
  std::optional<std::string> output, check, png, html;
  bool heat = false, quiet = false;
  std::int64_t size = kDefaultPictureSize;
  bool help = false, version = false;
};

// The options as given. getopt_long prints its own complaints (unknown or
// ambiguous options, a missing value) as "kordavin-route: ..."; the rest
// are UsageErrors.
Arguments ReadOptions(int argc, char** argv) {
  enum { kPng = 256, kHeat, kSize, kHtml };
  static const option kOptions[] = {
      {"output", required_argument, nullptr, 'o'}, {"check", required_argument, nullptr, 'c'},
      {"png", required_argument, nullptr, kPng},   {"heat", no_argument, nullptr, kHeat},
      {"html", required_argument, nullptr, kHtml}, {"size", required_argument, nullptr, kSize},
      {"quiet", no_argument, nullptr, 'q'},        {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0}};
  Arguments a;
  argv[0] = const_cast<char*>("kordavin-route");  // getopt's messages name the program so
  opterr = 1;
  for (int c; (c = getopt_long(argc, argv, "o:c:qhV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'o':
        a.output = optarg;
        break;
      case 'c':
        a.check = optarg;
        break;
      case kPng:
        a.png = optarg;
        break;
      case kHeat:
        a.heat = true;
        break;
      case kHtml:
        a.html = optarg;
        break;
      case kSize: {
        char* end = nullptr;
        errno = 0;
        const long long size = std::strtoll(optarg, &end, 10);
        if (*optarg == '\0' || *end != '\0' || errno != 0 || size < 1 || size > 30000) {
          throw UsageError{"--size takes a number of pixels from 1 to 30000, not '" + std::string(optarg) + "'"};
        }
        a.size = size;
        break;
      }
      case 'q':
        a.quiet = true;
        break;
      case 'h':
        a.help = true;
        break;
      case 'V':
        a.version = true;
        break;
      default:
        throw UsageError{""};  // getopt_long has said why
    }
  }
  if (optind < argc) a.input = argv[optind++];
  if (optind < argc) throw UsageError{"more than one input: '" + std::string(argv[optind]) + "'"};
  return a;
}

// What this build can do and what the options ask of each other.
void CheckRequests(const Arguments& a) {
  if (a.png && !kDrawsPictures) {
    throw UsageError{"this build draws no pictures: rebuild it with cairo, libpng and fontconfig (apt-get install " +
                         std::string(kPicturePackages) + ") to use --png",
                     false};
  }
  if (a.html && !kWritesPages) {
    throw UsageError{"this build writes no pages: rebuild it with zlib (apt-get install " + std::string(kPagePackages) +
                         ") to use --html",
                     false};
  }
  if (a.heat && !a.png) throw UsageError{"--heat draws into the picture: give --png FILE too"};
  if (a.check && *a.check == "-" && a.input == "-") {
    throw UsageError{"the grid and the route cannot both come from standard input"};
  }
  for (const auto* file : {&a.output, &a.png, &a.html, &a.check}) {
    if (*file && file->value().empty()) throw UsageError{"an empty file name"};
  }
}

// No two outputs on one path, and no output on an input.
void CheckOutputs(const Arguments& a) {
  const std::string out = a.output.value_or("-");
  if (a.png && *a.png == "-" && out == "-") {
    throw UsageError{"the route and the picture cannot both go to standard output: give -o FILE or --png FILE"};
  }
  if (a.html && *a.html == "-" && (out == "-" || (a.png && *a.png == "-"))) {
    throw UsageError{std::string("the page and the ") + (out == "-" ? "route" : "picture") +
                     " cannot both go to standard output: give " + (out == "-" ? "-o FILE" : "--png FILE") +
                     " or --html FILE"};
  }
  const std::pair<const char*, std::optional<std::string>> outputs[] = {
      {"-o", a.output}, {"--png", a.png}, {"--html", a.html}};
  for (std::size_t x = 0; x < std::size(outputs); ++x) {
    for (std::size_t y = x + 1; y < std::size(outputs); ++y) {
      const std::string first = outputs[x].second.value_or("-"), second = outputs[y].second.value_or("-");
      if (first != "-" && second != "-" && SameFile(first, second)) {
        throw UsageError{std::string(outputs[x].first) + " and " + outputs[y].first + " name the same file '" + first +
                         "'"};
      }
    }
  }
  for (const auto& [option, file] : outputs) {
    if (!file || *file == "-") continue;
    if (a.input != "-" && SameFile(*file, a.input)) {
      throw UsageError{std::string(option) + " would overwrite the input '" + a.input + "'"};
    }
    if (a.check && *a.check != "-" && SameFile(*file, *a.check)) {
      throw UsageError{std::string(option) + " would overwrite the route to check '" + *a.check + "'"};
    }
  }
}

Arguments Parse(int argc, char** argv) {
  Arguments a = ReadOptions(argc, argv);
  if (a.help || a.version) return a;
  CheckRequests(a);
  CheckOutputs(a);
  return a;
}

// The user's name for a file argument.
std::string Name(const std::string& arg) { return arg == "-" ? kStdin : arg; }

Grid ReadGrid(const std::string& input) {
  if (input == "-") return ReadStream(stdin, kStdin);
  return Read(input.c_str());
}

// The route in `arg`, read as a stream and checked against the grid; its
// cells are kept only for the picture and the page.
CheckedRoute CheckRouteIn(const Grid& grid, const std::string& arg, bool keep_cells) {
  std::optional<CheckedRoute> checked;
  try {
    if (arg == "-") {
      Input in(stdin, kStdin);
      checked = CheckRoute(grid, in, keep_cells);
    } else {
      ReadFile(arg.c_str(), [&](Input& in) { checked = CheckRoute(grid, in, keep_cells); });
    }
  } catch (const std::bad_alloc&) {
    throw Failure(Name(arg),
                  keep_cells ? "no memory to keep the route's cells to draw" : "not enough memory to read it");
  }
  return std::move(*checked);
}

// The picture's caption: the input, its size, and what the route is.
std::string Caption(const std::string& input, const Grid& grid, const PictureGeometry& g, const std::string& route) {
  std::string text = Name(input) + ": " + std::to_string(grid.m) + " x " + std::to_string(grid.n) + ", " + route;
  if (g.s > 1) text += "; a pixel is " + std::to_string(g.s) + " x " + std::to_string(g.s) + " cells";
  return text;
}

// The outputs, opened before any work (a folder that cannot take one fails
// first) and committed together once all are complete.
struct Outputs {
  Output text;
  std::optional<Output> png, html;

  static Outputs Open(const Arguments& a) {
    Outputs o{Output::Open(a.output.value_or("-"), kStdout), {}, {}};
    if (a.png) o.png.emplace(Output::Open(*a.png, kStdout));
    if (a.html) o.html.emplace(Output::Open(*a.html, kStdout));
    return o;
  }
  // Every output complete (Finish); then devices, then files renamed into
  // place, then standard output (Commit).
  void Finish() {
    text.Finish();
    if (png) png->Finish();
    if (html) html->Finish();
  }
  void Commit() {
    auto rank = [](const Output& o) { return o.is_stdout() ? 2 : o.direct() ? 0 : 1; };
    for (int r = 0; r <= 2; ++r) {
      for (Output* o : {&text, png ? &*png : nullptr, html ? &*html : nullptr}) {
        if (o != nullptr && rank(*o) == r) o->Commit();
      }
    }
  }
};

// The slide counts that the picture's heat and the page show, told the
// search's fronts through one fan.
struct Counts {
  Counts(const Arguments& a, const Grid& grid, const PictureGeometry& picture, const PictureGeometry& page,
         const Outputs& out) {
    try {
      if (a.heat) heat.emplace(grid.m, grid.n, picture.s);
    } catch (const std::bad_alloc&) {
      throw Failure(out.png->name(), "no memory for the heat map of " + std::to_string(picture.grid_width()) + " x " +
                                         std::to_string(picture.grid_height()) + " pixels");
    }
    try {
      // The page's blocks are the picture's where both are s x s cells (a
      // grid of up to 2000 a side, or 10^4 x 10^4 at the default size): one
      // heat map serves both.
      if (out.html && !(heat && picture.s == page.s)) own_page.emplace(grid.m, grid.n, page.s);
    } catch (const std::bad_alloc&) {
      throw Failure(out.html->name(),
                    "no memory for the slide counts of " + std::to_string(page.rows * page.columns) + " cells");
    }
    page_counts = own_page ? &*own_page : heat ? &*heat : nullptr;
    fan.emplace(std::initializer_list<FrontSink*>{heat ? &*heat : nullptr, own_page ? &*own_page : nullptr});
  }
  // The one sink for the search, or null where nothing is shown.
  FrontSink* sink() { return fan->sink(); }
  Counts(const Counts&) = delete;
  Counts& operator=(const Counts&) = delete;

  std::optional<BlockCounts> heat, own_page;
  BlockCounts* page_counts = nullptr;  // the page's: its own, or the heat's
  std::optional<FrontFan> fan;         // made once the counts are
};

// The search: the route, or where only the answer is needed (a route to
// check, and no counts to show) the answer alone.
Route Search(Grid& grid, const std::string& input_name, bool answer_only, FrontSink* counts, Progress& progress) {
  progress.Phase("searching");
  std::optional<SearchMemory> memory = SearchMemory::For(input_name, grid.m, grid.n);
  Route route;
  try {
    if (answer_only) {
      route.answer = Lee(grid, *memory, {}, progress.Sinks()).answer;
    } else {
      route = FindRoute(grid, *memory, {}, counts, progress.Sinks());
    }
  } catch (const RouteOutOfMemory& e) {
    throw Failure(input_name, e.what());
  }
  return route;
}

// "1 slide", "3 slides": the caption's words (the lines on stdout keep
// "K slides" for the scripts that read them).
std::string Slides(std::int64_t k) { return std::to_string(k) + (k == 1 ? " slide" : " slides"); }

int Run(const Arguments& a, Progress& progress) {
  Outputs out = Outputs::Open(a);
  const std::string input_name = Name(a.input);
  progress.Phase("reading the grid");
  Grid grid = ReadGrid(a.input);
  progress.Rows(grid.m);
  // An invalid route: named on stderr, exit 1, no output written.
  auto invalid = [&](const std::string& fault) {
    progress.Stop();
    std::fprintf(stderr, "kordavin-route: %s: %s\n", Name(*a.check).c_str(), fault.c_str());
    return 1;
  };
  std::optional<CheckedRoute> checked;
  if (a.check) {
    progress.Phase("checking the route");
    checked = CheckRouteIn(grid, *a.check, a.png.has_value() || a.html.has_value());
    // An invalid route needs no search; NO SOLUTION needs the answer.
    if (!checked->fault.empty() && !checked->no_solution) return invalid(checked->fault);
  }
  const PictureGeometry geometry = PictureGeometry::Of(grid.m, grid.n, a.size);
  const PictureGeometry explorer_geometry = ExplorerGeometry(grid.m, grid.n);
  Counts counts(a, grid, geometry, explorer_geometry, out);
  const Route route = Search(grid, input_name, checked && counts.sink() == nullptr, counts.sink(), progress);

  std::vector<Position> drawn = route.cells;
  // The fewest slides, counted whole (the answer file's number plus one),
  // or -1 for NO SOLUTION.
  const std::int64_t fewest = route.answer.found ? route.answer.V + 1 : -1;
  std::string caption = fewest >= 0 ? Slides(fewest) : "NO SOLUTION";
  progress.Phase("writing");
  if (checked) {
    const std::string shortest = fewest >= 0 ? std::to_string(fewest) : "NO SOLUTION";
    if (checked->no_solution) {
      if (route.answer.found) {
        return invalid("the route says NO SOLUTION, but the grid has a route of " + shortest + " slides");
      }
      std::fputs("valid: NO SOLUTION\n", out.text.Stream());
    } else {
      std::fprintf(out.text.Stream(), "valid: %lld slides (shortest: %s)\n", static_cast<long long>(checked->slides),
                   shortest.c_str());
      caption = Slides(checked->slides) + " (shortest: " + shortest + ")";
      drawn = std::move(checked->cells);
    }
  } else {
    WriteRoute(out.text.Stream(), route.cells);
  }
  if (out.png) {
    progress.Phase("drawing");
    DrawPicture(grid, geometry, drawn, counts.heat ? &*counts.heat : nullptr, Caption(a.input, grid, geometry, caption),
                out.png->Stream(), out.png->name());
  }
  if (out.html) {
    progress.Phase("writing the page");
    // The goal, reached by the last slide, which no front tells: the page
    // shows that slide's count there (in a grid of one row it is a start
    // too, and keeps its 0). The picture, drawn by now, leaves it white:
    // not reached before the goal.
    if (fewest >= 0) counts.page_counts->Goal(static_cast<std::int32_t>(fewest), route.cells.back());
    ExplorerRoute shown;
    shown.cells = drawn;
    shown.checked = checked.has_value();
    shown.shortest = fewest;
    shown.slides = checked && !checked->no_solution ? checked->slides : shown.shortest;
    WriteExplorer(grid, explorer_geometry, *counts.page_counts, shown, Name(a.input), out.html->Stream(),
                  out.html->name());
  }
  out.Finish();
  progress.Stop();
  out.Commit();
  return 0;
}

}  // namespace
}  // namespace kordavin::internal

int main(int argc, char** argv) {
  using namespace kordavin::internal;
  Arguments arguments;
  try {
    arguments = Parse(argc, argv);
  } catch (const UsageError& e) {
    if (!e.what.empty()) std::fprintf(stderr, "kordavin-route: %s\n", e.what.c_str());
    if (e.hint) std::fputs("Try 'kordavin-route --help' for more information.\n", stderr);
    return 2;
  }
  if (arguments.help || arguments.version) {
    std::fputs(arguments.help ? kUsage : VersionText("kordavin-route").c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  Progress progress(!arguments.quiet && isatty(STDERR_FILENO) != 0, Name(arguments.input));
  try {
    return Run(arguments, progress);
  } catch (const Failure& e) {
    progress.Stop();
    std::fprintf(stderr, "kordavin-route: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    progress.Stop();
    std::fprintf(stderr, "kordavin-route: out of memory while %s\n", progress.phase());
  }
  return 2;
}
