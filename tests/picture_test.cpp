// picture_test.cpp - the picture read back from its PNG: its size, blocked
// cells dark, the route in its colour, the start and goal marked, the heat
// map's colours, and blocks of a scaled-down grid as dark as their share of
// blocked cells.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw/picture.h"
#include "draw/utf8.h"
#include "grids.h"
#include "search/slide_walk.h"

#if KORDAVIN_PICTURES
#include <cairo.h>
#endif

namespace kordavin::internal {
namespace {

TEST(Picture, GeometryKeepsBothSidesWithinTheSize) {
  struct Case {
    std::int64_t m, n, size, s, c, width, rows;
  };
  const std::vector<Case> cases = {
      {5, 5, 100, 1, 20, 100, 5},
      {5, 5, 2000, 1, kMaxCellPixels, 160, 5},
      {10000, 10000, 2000, 5, 1, 2000, 2000},
      {10001, 3, 2000, 6, 1, 1, 1667},
      {1, 1, 7, 1, 7, 7, 1},
      {0, 0, 2000, 1, kMaxCellPixels, 32, 1},
  };
  for (const Case& c : cases) {
    const PictureGeometry g = PictureGeometry::Of(c.m, c.n, c.size);
    EXPECT_EQ(g.s, c.s) << c.m << " x " << c.n;
    EXPECT_EQ(g.c, c.c) << c.m << " x " << c.n;
    EXPECT_EQ(g.grid_width(), c.width) << c.m << " x " << c.n;
    EXPECT_EQ(g.rows, c.rows) << c.m << " x " << c.n;
    EXPECT_LE(std::max(g.grid_width(), g.grid_height()), c.size);
  }
}

}  // namespace

#if !KORDAVIN_PICTURES
TEST(Picture, Drawing) {
  GTEST_SKIP() << "this build draws no pictures: cairo, libpng or fontconfig was not found at configure ("
               << kPicturePackages << ")";
}
#else

void PrintTo(const Rgb& c, std::ostream* out) {
  *out << "rgb(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

namespace {

using testing::InstanceText;

// A PNG read back; pixels as Rgb.
class Png {
 public:
  explicit Png(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy) {}
  bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_.get()); }
  int height() const { return cairo_image_surface_get_height(surface_.get()); }
  Rgb At(double x, double y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::uint32_t pixel;
    std::memcpy(&pixel, data + static_cast<int>(y) * stride + 4 * static_cast<int>(x), 4);
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
  }

 private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

struct Drawn {
  std::string path;
  PictureGeometry geometry;
  Route route;
  PictureLayout layout;
  ~Drawn() { std::filesystem::remove(path); }
  // The centre of cell (i, j) of a grid drawn a pixel or more a cell.
  double X(int j) const { return layout.grid.x + static_cast<double>(geometry.c) * (j + 0.5); }
  double Y(int i) const { return layout.grid.y + static_cast<double>(geometry.c) * (i + 0.5); }
};

// Draws `text` at `size` pixels, with or without the heat and the route.
std::unique_ptr<Drawn> Draw(const std::string& text, std::int64_t size, bool heat,
                            const std::string& caption = "caption", bool draw_route = true) {
  auto d = std::make_unique<Drawn>();
  std::string tmpl = (std::filesystem::temp_directory_path() / "kordavin-picture-XXXXXX").string();
  close(mkstemp(tmpl.data()));
  d->path = tmpl;
  Grid grid = ReadText(text);
  d->geometry = PictureGeometry::Of(grid.m, grid.n, size);
  BlockCounts map(grid.m, grid.n, d->geometry.s);
  SearchMemory memory(grid.m, grid.n);
  d->route = FindRoute(grid, memory, {}, heat ? &map : nullptr);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(d->path.c_str(), "wb"), &std::fclose);
  d->layout = DrawPicture(grid, d->geometry, draw_route ? d->route.cells : std::vector<Position>{},
                          heat ? &map : nullptr, caption, file.get(), d->path);
  return d;
}

// The example: down the last column, left along row 2 over '#', down.
const std::string kMaze = InstanceText({"00000", "11110", "00#00", "01111", "00000"}, 5, 5);

TEST(Picture, CellsOfSeveralPixels) {
  const auto d = Draw(kMaze, 100, false);
  const Png png(d->path);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(d->geometry.c, 20);
  EXPECT_EQ(d->layout.grid.w, 100);
  EXPECT_EQ(png.width(), kMinPictureWidth);
  EXPECT_EQ(png.height(), d->layout.height);
  auto centre = [&](int i, int j) { return png.At(d->X(j), d->Y(i)); };
  EXPECT_EQ(centre(1, 0), kBlockedColour);
  EXPECT_EQ(centre(3, 4), kBlockedColour);
  EXPECT_EQ(centre(0, 0), kOpenColour);
  EXPECT_EQ(centre(4, 3), kOpenColour);
  EXPECT_EQ(centre(2, 1), kRouteColour);  // on the route, away from its ends
  EXPECT_EQ(centre(1, 4), kRouteColour);
  EXPECT_EQ(centre(0, 4), kStartColour);
  EXPECT_EQ(centre(4, 0), kGoalColour);
  EXPECT_EQ(png.At(d->X(2) - 8, d->Y(2) - 8), kHashColour);  // the '#' cell, beside the route
  EXPECT_EQ(png.At(1, 1), kFrameColour);
}

TEST(Picture, HeatColoursReachedCellsByTheirCount) {
  const auto d = Draw(kMaze, 100, true);
  const Png png(d->path);
  ASSERT_TRUE(png.ok());
  // Counts: the first row 0, (2, 4) 1, row 2's cells 2, the goal never
  // counted (the search ends in its wave). The largest count is 2.
  auto centre = [&](int i, int j) { return png.At(d->X(j), d->Y(i)); };
  EXPECT_EQ(centre(0, 1), Viridis(0));
  EXPECT_EQ(png.At(d->X(4) - 8, d->Y(2) - 8), Viridis(0.5));  // (2, 4), beside the route line
  EXPECT_EQ(png.At(d->X(3) - 8, d->Y(2) - 8), Viridis(1));    // (2, 3)
  EXPECT_EQ(centre(4, 4), kOpenColour);                       // not reached
  EXPECT_EQ(centre(1, 0), kBlockedColour);
}

// A grid of one row is its own first row: every open start is at 0
// slides, in the colour of 0, as the slide counts have it (and not white, as if never
// reached), with an answer or without.
TEST(Picture, AOneRowGridShowsItsStartsAtZeroSlides) {
  for (const std::string& row : {std::string("0010#0"), std::string("0"), std::string("1#1")}) {
    SCOPED_TRACE(row);
    const auto n = static_cast<std::int32_t>(row.size());
    const auto d = Draw(InstanceText({row}, 1, n), 100, true, "caption", false);
    const Png png(d->path);
    ASSERT_TRUE(png.ok());
    for (std::int32_t j = 0; j < n; ++j) {
      // A start whatever it holds: a '#' too, as in the first row of a
      // taller grid; a blocked one is drawn blocked.
      const Rgb want = row[static_cast<std::size_t>(j)] == '1' ? kBlockedColour : Viridis(0);
      EXPECT_EQ(png.At(d->X(j), d->Y(0)), want) << "column " << j;
    }
  }
}

// The caption shows a UTF-8 name as its characters, cut between whole
// characters where it wraps; a byte that is not UTF-8, or a control
// character, shows as '?'.
TEST(Picture, TheCaptionShowsUtf8NamesAndEscapesOtherBytes) {
  struct Case {
    std::string caption, drawn;
  };
  const std::string long_name =
      "grille-" + std::string(60, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(60, 'y') + ".in";
  for (const Case& c : std::vector<Case>{
           {"grille-\xc3\xa9.in: 5 x 5", "grille-\xc3\xa9.in: 5 x 5"},
           {"\xe6\x97\xa5\xe6\x9c\xac.in \xf0\x9f\x98\x80", "\xe6\x97\xa5\xe6\x9c\xac.in \xf0\x9f\x98\x80"},
           {"bad-\xff.in", "bad-?.in"},
           {"cut-\xc3.in", "cut-?.in"},
           {"overlong-\xc0\xaf.in", "overlong-??.in"},
           {"tab\there", "tab?here"},
       }) {
    SCOPED_TRACE(c.drawn);
    const auto d = Draw(kMaze, 300, false, c.caption);
    std::string drawn;
    for (const std::string& line : d->layout.caption) drawn += line;
    EXPECT_EQ(drawn, c.drawn);
  }
  // A name wider than the picture wraps, each line whole characters.
  const auto d = Draw(kMaze, 100, false, long_name);
  ASSERT_GT(d->layout.caption.size(), 1u);
  std::string joined;
  for (const std::string& line : d->layout.caption) {
    for (std::size_t at = 0; at < line.size();) {
      const Character ch = NextCharacter(line, at);
      EXPECT_TRUE(ch.valid) << line;
      at += ch.length;
    }
    joined += line;
  }
  EXPECT_EQ(joined, long_name);
}

// 300 x 300 cells into 100 pixels: blocks of 3 x 3 cells. The left third
// blocked whole, the middle third blocked on one row in three, the right
// third open.
TEST(Picture, ScaledDownBlocksShowTheirBlockedShare) {
  std::vector<std::string> rows;
  for (int i = 0; i < 300; ++i) {
    rows.push_back(std::string(100, '1') + std::string(100, i % 3 == 1 ? '1' : '0') + std::string(100, '0'));
  }
  const auto d = Draw(InstanceText(rows, 300, 300), 100, false);
  const Png png(d->path);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(d->geometry.s, 3);
  EXPECT_EQ(d->layout.grid.w, 100);
  EXPECT_EQ(d->layout.grid.h, 100);
  const double x = d->layout.grid.x, y = d->layout.grid.y;
  EXPECT_EQ(png.At(x + 10, y + 50), kBlockedColour);
  const auto third = static_cast<std::uint8_t>(255 - (255 - 34) / 3.0 + 0.5);
  EXPECT_EQ(png.At(x + 50, y + 50), (Rgb{third, third, third}));
  // The right third is open; the route, one slide straight down a column
  // at its left edge, passes far from x = 97 (columns 291 to 293).
  EXPECT_EQ(png.At(x + 97, y + 50), kOpenColour) << "route at column " << d->route.cells.front().j;
}

// The layout at every size and on every shape: the caption, legend and
// keys inside the picture, none over another, nothing drawn in the band
// outside them (so no text runs past its place or is cut), each of them
// drawn, the grid above the band, and the discs inside the picture.
TEST(Picture, NothingOverlapsOrIsCutAtAnySizeAndShape) {
  struct Shape {
    const char* what;
    std::string text;
  };
  std::vector<std::string> tall(300, "0"), wide = {std::string(300, '0'), std::string(300, '0')};
  std::vector<std::string> hashes(40, std::string(40, '0'));
  hashes[20] = std::string(39, '#') + "0";
  const std::vector<Shape> shapes = {
      {"1 x 1", InstanceText({"0"}, 1, 1)},
      {"the maze", kMaze},
      {"tall", InstanceText(tall, 300, 1)},
      {"wide", InstanceText(wide, 2, 300)},
      {"closed", InstanceText({"00", "11", "00"}, 3, 2)},
      {"a '#' row", InstanceText(hashes, 40, 40)},
      {"64 x 64, numbered", InstanceText(std::vector<std::string>(64, std::string(64, '0')), 64, 64)},
  };
  const std::string long_name(150, 'x');
  for (const Shape& shape : shapes) {
    for (const std::int64_t size : {100, 137, 300, 2000, 10000}) {
      for (const bool heat : {false, true}) {
        for (const std::string& caption :
             {std::string("grid.in: a caption of some words, and more words"), long_name}) {
          SCOPED_TRACE(std::string(shape.what) + " at " + std::to_string(size) + (heat ? " with heat" : "") + ", " +
                       caption.substr(0, 10));
          const auto d = Draw(shape.text, size, heat, caption);
          const PictureLayout& l = d->layout;
          const Png png(d->path);
          ASSERT_TRUE(png.ok());
          ASSERT_EQ(png.width(), l.width);
          ASSERT_EQ(png.height(), l.height);
          const Box picture{0, 0, static_cast<double>(l.width), static_cast<double>(l.height)};
          auto inside = [](const Box& in, const Box& out) {
            return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
          };
          EXPECT_TRUE(inside(l.grid, {0, 0, picture.w, l.band_top}));
          for (const Box& disc : l.discs) EXPECT_TRUE(inside(disc, {0, 0, picture.w, l.band_top}));
          EXPECT_EQ(l.discs.size(), d->route.cells.empty() ? 0u : 2u);
          for (std::size_t a = 0; a < l.parts.size(); ++a) {
            EXPECT_TRUE(inside(l.parts[a], {0, l.band_top, picture.w, picture.h - l.band_top})) << "part " << a;
            for (std::size_t b = a + 1; b < l.parts.size(); ++b) {
              EXPECT_FALSE(l.parts[a].Overlaps(l.parts[b])) << "parts " << a << " and " << b;
            }
          }
          // The numbers above the band, apart from each other, the cells
          // and the marks.
          for (std::size_t a = 0; a < l.labels.size(); ++a) {
            EXPECT_TRUE(inside(l.labels[a], {0, 0, picture.w, l.band_top})) << "number " << a;
            EXPECT_FALSE(l.labels[a].Overlaps(l.grid)) << "number " << a;
            for (const Box& disc : l.discs) EXPECT_FALSE(l.labels[a].Overlaps(disc)) << "number " << a;
            for (std::size_t b = a + 1; b < l.labels.size(); ++b) {
              EXPECT_FALSE(l.labels[a].Overlaps(l.labels[b])) << "numbers " << a << " and " << b;
            }
          }
          // Every text is at least 7 pixels tall (its ink, a digit's or a
          // lower-case word's) when the picture is shown at most
          // kReadingWidth pixels wide.
          const double shown = std::min(1.0, kReadingWidth / l.width);
          for (const Box& text : l.texts)
            EXPECT_GE((text.h - 3) * shown, 7) << "a text at " << text.x << ", " << text.y;
          std::vector<int> ink(l.parts.size(), 0);
          int stray = 0;
          for (int y = static_cast<int>(l.band_top); y < l.height; ++y) {
            for (int x = 0; x < l.width; ++x) {
              if (png.At(x, y) == kBandColour) continue;
              bool placed = false;
              for (std::size_t k = 0; k < l.parts.size(); ++k) {
                if (l.parts[k].Contains(x, y)) {
                  ++ink[k];
                  placed = true;
                }
              }
              if (!placed && stray++ == 0) ADD_FAILURE() << "drawn outside every part at " << x << ", " << y;
            }
          }
          for (std::size_t k = 0; k < l.parts.size(); ++k) EXPECT_GT(ink[k], 0) << "part " << k << " not drawn";
        }
      }
    }
  }
}

// Grids of up to kLabelledSide cells a side, drawn kLabelledCell pixels a
// cell or more, carry cell lines and their row and column numbers, every
// cell where they fit, else every 2, 5, ... cells; each number beside its
// row or above its column.
TEST(Picture, SmallGridsHaveCellLinesAndNumbers) {
  struct Case {
    const char* what;
    int side;
    std::int64_t size;
    std::size_t numbers;  // rows' and columns' together
  };
  const std::vector<Case> cases = {
      {"5 x 5 at 2000", 5, 2000, 10},
      {"64 x 64 at 2000 (the numbers twice as large)", 64, 2000, 64},
      {"64 x 64 at 800 (12 pixels a cell)", 64, 800, 64},
      {"64 x 64 at 700 (10 pixels a cell)", 64, 700, 0},
      {"65 x 65 at 2000", 65, 2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows(static_cast<std::size_t>(c.side), std::string(static_cast<std::size_t>(c.side), '0'));
    rows[1] = std::string(static_cast<std::size_t>(c.side) - 1, '1') + "0";
    const auto d = Draw(InstanceText(rows, c.side, c.side), c.size, false);
    const Png png(d->path);
    ASSERT_TRUE(png.ok());
    const PictureLayout& l = d->layout;
    ASSERT_EQ(l.labels.size(), c.numbers);
    if (c.numbers == 0) continue;
    const std::size_t per_side = c.numbers / 2;
    const double step = static_cast<double>(c.side) / static_cast<double>(per_side);
    const double cell = static_cast<double>(d->geometry.c);
    for (std::size_t k = 0; k < per_side; ++k) {
      const Box& row = l.labels[k];
      const Box& column = l.labels[per_side + k];
      const double first = std::ceil(static_cast<double>(k) * step);  // the row and column it numbers
      EXPECT_LT(row.x + row.w, l.grid.x);
      EXPECT_NEAR(row.y + row.h / 2, l.grid.y + (first + 0.5) * cell, cell / 2) << "row " << first;
      EXPECT_LT(column.y + column.h, l.grid.y);
      EXPECT_NEAR(column.x + column.w / 2, l.grid.x + (first + 0.5) * cell, cell / 2) << "column " << first;
    }
    // The line between columns 0 and 1 in the open row 0, and under row 0.
    EXPECT_EQ(png.At(l.grid.x + cell, d->Y(0)), kCellLineColour);
    EXPECT_EQ(png.At(d->X(0), l.grid.y + cell), kCellLineColour);
    EXPECT_EQ(png.At(d->X(0), d->Y(1)), kBlockedColour);
  }
}

// What a reader of the heat picture needs of the route: the line, or its
// casing, stands at a contrast of at least 3 against every colour the
// picture can put under it (each heat colour, at every darkness of a
// block, and the cells' own colours), and against the colour actually
// under it beside each slide of a drawn route.
TEST(Picture, TheRouteStandsApartFromEveryColourUnderIt) {
  auto apart = [](Rgb under) { return std::max(Contrast(kRouteColour, under), Contrast(kCasingColour, under)); };
  EXPECT_GE(Contrast(kRouteColour, kCasingColour), 7);
  std::vector<Rgb> colours = {kOpenColour, kBlockedColour, kHashColour, kFrameColour};
  for (int k = 0; k <= 100; ++k) {
    for (int share = 0; share < 10; ++share) {
      colours.push_back(HeatBlockColour(k, 100, share / 10.0));
    }
  }
  for (const Rgb& c : colours) EXPECT_GE(apart(c), 3) << ::testing::PrintToString(c);

  // A random grid's route over its heat, 12 pixels a cell.
  std::mt19937_64 rng(7);
  const auto d = Draw(InstanceText(testing::RandomRows(rng, 60, 60, 0.3, 0, false), 60, 60), 720, true);
  const Png png(d->path);
  ASSERT_TRUE(png.ok());
  ASSERT_GE(d->route.cells.size(), 3u);
  const PictureLayout& l = d->layout;
  int checked = 0;
  for (std::size_t k = 1; k + 1 < d->route.cells.size(); ++k) {
    const Position a = d->route.cells[k], b = d->route.cells[k + 1];
    if (std::abs(a.i - b.i) + std::abs(a.j - b.j) < 2 || (a.i != b.i && a.j != b.j)) continue;  // straight slides
    // The slide's midpoint, and the way across it.
    const double mx = (d->X(a.j) + d->X(b.j)) / 2, my = (d->Y(a.i) + d->Y(b.i)) / 2;
    const double nx = a.i == b.i ? 0 : 1, ny = a.i == b.i ? 1 : 0;
    const double casing = l.route_width / 2 + l.casing_width / 2, beyond = l.route_width / 2 + l.casing_width + 2;
    const Rgb line = png.At(mx, my), side = png.At(mx + nx * casing, my + ny * casing);
    const Rgb under = png.At(mx + nx * beyond, my + ny * beyond);
    if (under == kRouteColour || under == kCasingColour) continue;  // another slide, or an open cell
    EXPECT_EQ(line, kRouteColour) << "slide " << k;
    EXPECT_EQ(side, kCasingColour) << "slide " << k;
    EXPECT_GE(apart(under), 3) << "slide " << k << " over " << ::testing::PrintToString(under);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// A large grid in blocks, with the heat: each block's colour is one the
// legend shows (the bar at every darkness, "not reached" white, blocked), to
// within 5 of 255 a channel, closer than a reader tells apart: the
// legend's rows step through the darkness, a block's share takes any value.
TEST(Picture, EveryBlockHasALegendColour) {
  std::mt19937_64 rng(11);
  const auto d =
      Draw(InstanceText(testing::RandomRows(rng, 400, 400, 0.37, 0, false), 400, 400), 100, true, "caption", false);
  const Png png(d->path);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(d->geometry.s, 4);
  const PictureLayout& l = d->layout;
  std::vector<Rgb> shown;
  for (const Box& b : l.legend) {
    for (double y = std::ceil(b.y); y + 1 <= b.y + b.h; ++y) {
      for (double px = std::ceil(b.x); px + 1 <= b.x + b.w; ++px) shown.push_back(png.At(px, y));
    }
  }
  auto near = [](Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 5 && std::abs(a.g - b.g) <= 5 && std::abs(a.b - b.b) <= 5;
  };
  int strays = 0;
  for (double y = l.grid.y; y < l.grid.y + l.grid.h; ++y) {
    for (double px = l.grid.x; px < l.grid.x + l.grid.w; ++px) {
      const Rgb c = png.At(px, y);
      if (std::none_of(shown.begin(), shown.end(), [&](Rgb s) { return near(s, c); }) && strays++ < 5) {
        ADD_FAILURE() << "a block of " << ::testing::PrintToString(c) << " at " << px << ", " << y
                      << " has no colour of the legend";
      }
    }
  }
}

TEST(Picture, AFailedWriteIsAFailureNamingTheFile) {
  Grid grid = ReadText(kMaze);
  const PictureGeometry g = PictureGeometry::Of(grid.m, grid.n, 100);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "wb"), &std::fclose);
  ASSERT_TRUE(full);
  try {
    DrawPicture(grid, g, {}, nullptr, "", full.get(), "p.png");
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(std::string(e.what()), "p.png: cannot write: No space left on device");
  }
}

}  // namespace
#endif  // KORDAVIN_PICTURES
}  // namespace kordavin::internal
