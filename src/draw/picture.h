// picture.h - the grid as a PNG picture, with a route drawn on it and, on
// request, every reached cell coloured by its slide count.
//
// Geometry: a grid larger than `size` cells a side is cut into blocks of
// s x s cells, s the least that brings both sides within `size` blocks;
// each block is one pixel. A smaller grid is drawn with each cell a square
// of c pixels, c the largest that keeps both sides within `size` pixels (at
// most kMaxCellPixels).
// What a reader sees, at every size:
//   - Text (caption, legend, keys, numbers) at TextScale(grid_width()) times its
//     base size, so that it reads the same when the picture is shown
//     kReadingWidth pixels wide, and never smaller than the base size.
//   - Cells of at least kLabelledCell pixels, in a grid of at most
//     kLabelledSide cells a side, drawn with cell lines and with their row
//     and column numbers (as the route's lines write them, from 0) on the
//     left and on top, every cell or every 2, 5, 10, ... where they would
//     touch.
//   - Blocks: without the heat, as dark as their share of blocked cells;
//     with it, the colour of their least slide count (viridis, the legend's
//     bar), darkened by kBlockShade times their blocked share, "not
//     reached" white, all blocked kBlockedColour: the legend draws the bar
//     at every such darkness, so that each block's colour is one the
//     legend shows.
//   - The route exactly, from cell centre to cell centre: a dark magenta
//     line (kRouteColour, a hue outside viridis's for every colour vision)
//     in a white casing (kCasingColour): against every colour the picture
//     can put under it, the line or its casing stands at a contrast ratio
//     of at least 3 (WCAG's for graphics), in lightness, which no colour
//     vision loses; the start a disc, the goal a square, each in its own
//     colour, ringed dark and cased white.
// Layout: the grid's drawing sits in a frame wide enough that the marks,
// wherever the route begins and ends, lie inside the picture, with the
// numbers beyond the frame; under it a band holds the caption (wrapped to
// the picture's width), with the heat the legend (its title, the colour bar
// from 0 to the largest count), and the keys, flowed onto as many lines as
// they need. The picture is at least kMinPictureWidth wide, so that the band
// has room however narrow the grid; nothing in it overlaps or is cut, at
// any size and shape, which the returned PictureLayout lets the tests check
// against the pixels.
// Heat: a BlockCounts of the picture's blocks (search/block_counts.h), told
// each front of the search, keeps each block's least count; the goal, which
// no front tells, stays white: not reached before the goal.
// Cost: O(m W + blocks + cells of the fronts) with the heat; memory 4 bytes
// a pixel, 8 with the heat. Tested by tests/picture_test.cpp, which reads
// the PNG back.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "basics.h"
#include "grid.h"
#include "search/block_counts.h"

namespace kordavin::internal {

inline constexpr std::int64_t kDefaultPictureSize = 2000;
inline constexpr std::int64_t kMaxCellPixels = 32;
inline constexpr std::int64_t kMinPictureWidth = 360;
inline constexpr std::int64_t kLabelledSide = 64;
inline constexpr std::int64_t kLabelledCell = 12;
inline constexpr double kReadingWidth = 1000;
inline constexpr double kBlockShade = 0.5;

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kOpenColour{255, 255, 255};
inline constexpr Rgb kBlockedColour{34, 34, 34};
inline constexpr Rgb kHashColour{200, 200, 210};
inline constexpr Rgb kRouteColour{140, 0, 85};  // a deep magenta, a hue outside viridis
inline constexpr Rgb kRingColour{17, 17, 17};
inline constexpr Rgb kCasingColour{255, 255, 255};
inline constexpr Rgb kStartColour{230, 159, 0};  // orange and sky blue: apart for every colour vision
inline constexpr Rgb kGoalColour{86, 180, 233};
inline constexpr Rgb kCellLineColour{150, 150, 150};

struct PictureGeometry {
  std::int64_t s = 1;                  // cells a block side
  std::int64_t c = 1;                  // pixels a block side
  std::int64_t rows = 0, columns = 0;  // blocks
  // The grid's drawing, in pixels.
  std::int64_t grid_width() const { return columns * c; }
  std::int64_t grid_height() const { return rows * c; }

  static PictureGeometry Of(std::int64_t m, std::int64_t n, std::int64_t size);
  // Blocks a pixel, s the least that makes at most `most` blocks.
  static PictureGeometry Blocks(std::int64_t m, std::int64_t n, std::int64_t most);
};

// A block's cells: how many are open, of how many it holds (fewer at the
// grid's last rows and columns).
struct BlockCells {
  std::int64_t open = 0, total = 0;
};
// The cells of each block of blocks row `row`, into `blocks` (one a block
// column).
void CellsOfBlocks(const Grid& grid, const PictureGeometry& g, std::int64_t row, std::vector<BlockCells>& blocks);

// Viridis at t in [0, 1]: the steps it is interpolated between, evenly
// spaced.
const std::array<Rgb, 9>& ViridisSteps();
Rgb Viridis(double t);
// a + (b - a) t, channel by channel, rounded.
Rgb Mix(Rgb a, Rgb b, double t);
// The colour of a block of the heat picture: `count` its least slide count
// (-1: not reached) of `largest`, `blocked` the share of its cells blocked.
Rgb HeatBlockColour(std::int32_t count, std::int32_t largest, double blocked);
// What the text of a picture `width` pixels wide is scaled by.
double TextScale(double width);
// The contrast ratio of two colours (WCAG 2: 1 to 21).
double Contrast(Rgb a, Rgb b);

// Whether this build draws pictures: DrawPicture needs cairo, libpng and
// fontconfig at build time, and without them is never to be called.
#ifndef KORDAVIN_PICTURES
#define KORDAVIN_PICTURES 0
#endif
inline constexpr bool kDrawsPictures = KORDAVIN_PICTURES;
// What a user installs to have them (Debian packages), as CMake lists
// them, its one list.
#ifndef KORDAVIN_PICTURE_PACKAGES
#error "KORDAVIN_PICTURE_PACKAGES comes from CMake (kordavin_route's definitions)"
#endif
inline constexpr const char* kPicturePackages = KORDAVIN_PICTURE_PACKAGES;
// Whether this build writes pages (draw/explorer.h): WriteExplorer needs
// zlib alone, and without it is never to be called.
#ifndef KORDAVIN_PAGES
#define KORDAVIN_PAGES 0
#endif
inline constexpr bool kWritesPages = KORDAVIN_PAGES;
#ifndef KORDAVIN_PAGE_PACKAGES
#error "KORDAVIN_PAGE_PACKAGES comes from CMake (kordavin_route's definitions)"
#endif
inline constexpr const char* kPagePackages = KORDAVIN_PAGE_PACKAGES;

// Where DrawPicture put things, in pixels: boxes hold what is drawn in
// them (text by its ink), with a pixel to spare for antialiasing.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  bool Contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};
struct PictureLayout {
  int width = 0, height = 0;
  double text_scale = 1;
  Box grid;                                  // the cells
  double band_top = 0;                       // the band under the frame
  std::vector<Box> parts;                    // every text and mark in the band
  std::vector<Box> labels;                   // the row and column numbers
  std::vector<Box> discs;                    // the start's and the goal's marks, casings included
  std::vector<Box> texts;                    // every text, in the band and the numbers
  std::vector<std::string> caption;          // the caption's lines as drawn: UTF-8, whatever the name's bytes
  std::vector<Box> legend;                   // the colour bar and the insides of the keys' swatches
  double route_width = 0, casing_width = 0;  // the route's line, and its casing each side
};
// The frame about the grid, the band below it and the text: the page
// (draw/explorer.h) takes its own colours from these too.
inline constexpr Rgb kFrameColour{225, 225, 225};
inline constexpr Rgb kBandColour{245, 245, 245};
inline constexpr Rgb kTextColour{20, 20, 20};

// Writes the picture as a PNG to `file`, which stays open, and says where
// it put things; a write that fails is a Failure naming `name`. `heat` may
// be null.
PictureLayout DrawPicture(const Grid& grid, const PictureGeometry& g, const std::vector<Position>& route,
                          const BlockCounts* heat, const std::string& caption, std::FILE* file,
                          const std::string& name);

}  // namespace kordavin::internal
