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

#include "grids.h"
#include "route/picture.h"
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

// Draws `text` at `size` pixels, with or without the heat.
std::unique_ptr<Drawn> Draw(const std::string& text, std::int64_t size, bool heat,
                            const std::string& caption = "caption") {
  auto d = std::make_unique<Drawn>();
  std::string tmpl = (std::filesystem::temp_directory_path() / "kordavin-picture-XXXXXX").string();
  close(mkstemp(tmpl.data()));
  d->path = tmpl;
  Grid grid = ReadText(text);
  d->geometry = PictureGeometry::Of(grid.m, grid.n, size);
  HeatMap map(d->geometry);
  SearchMemory memory(grid.m, grid.n);
  d->route = FindRoute(grid, memory, {}, heat ? &map : nullptr);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(d->path.c_str(), "wb"), &std::fclose);
  d->layout = DrawPicture(grid, d->geometry, d->route.cells, heat ? &map : nullptr, caption, file.get(), d->path);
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
