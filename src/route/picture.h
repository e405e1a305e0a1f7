// picture.h - the grid as a PNG picture, with a route drawn on it and, on
// request, every reached cell coloured by its slide count.
//
// Geometry: a grid larger than `size` cells a side is cut into blocks of
// s x s cells, s the least that brings both sides within `size` blocks;
// each block is one pixel, as dark as the share of blocked cells in it. A
// smaller grid is drawn with each cell a square of c pixels, c the largest
// that keeps both sides within `size` pixels (at most kMaxCellPixels). The
// route is drawn exactly, from cell centre to cell centre, in
// kRouteColour, with the start and the goal marked by discs.
// Layout: the grid's drawing sits in a frame wide enough that the discs,
// wherever the route begins and ends, lie inside the picture; under it a
// band holds the caption (wrapped to the picture's width), with the heat the
// legend (its title, the colour bar from 0 to the largest count), and the
// keys (blocked, '#' where the grid shows it, the route, start, goal),
// flowed onto as many lines as they need. The picture is at least
// kMinPictureWidth wide, so that the band has room however narrow the
// grid; nothing in it overlaps or is cut, at any size and shape, which the
// returned PictureLayout lets the tests check against the pixels.
// Heat: HeatMap, told each front of the search (search/front_sink.h), keeps
// per block the slide count of its first reached cell; those blocks are
// drawn in a perceptual colour map (viridis), darkened by their blocked
// share.
// Cost: O(m W + blocks + cells of the fronts) with the heat; memory 4 bytes
// a pixel, 8 with the heat. Tested by tests/picture_test.cpp, which reads
// the PNG back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "basics.h"
#include "grid.h"
#include "search/front_sink.h"

namespace kordavin::internal {

inline constexpr std::int64_t kDefaultPictureSize = 2000;
inline constexpr std::int64_t kMaxCellPixels = 32;
inline constexpr std::int64_t kMinPictureWidth = 240;

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kOpenColour{255, 255, 255};
inline constexpr Rgb kBlockedColour{34, 34, 34};
inline constexpr Rgb kHashColour{200, 200, 210};
inline constexpr Rgb kRouteColour{228, 26, 28};
inline constexpr Rgb kStartColour{26, 152, 80};
inline constexpr Rgb kGoalColour{55, 126, 184};

struct PictureGeometry {
  std::int64_t s = 1;                  // cells a block side
  std::int64_t c = 1;                  // pixels a block side
  std::int64_t rows = 0, columns = 0;  // blocks
  // The grid's drawing, in pixels.
  std::int64_t grid_width() const { return columns * c; }
  std::int64_t grid_height() const { return rows * c; }

  static PictureGeometry Of(std::int64_t m, std::int64_t n, std::int64_t size);
};

// Viridis at t in [0, 1].
Rgb Viridis(double t);
// a + (b - a) t, channel by channel, rounded.
Rgb Mix(Rgb a, Rgb b, double t);

class HeatMap final : public FrontSink {
 public:
  explicit HeatMap(const PictureGeometry& g);
  void Front(std::int32_t count, std::int64_t i, std::int64_t w, std::uint64_t bits) override;
  // The block's first count, or -1 where no cell was reached.
  std::int32_t At(std::int64_t row, std::int64_t column) const {
    return first_[static_cast<std::size_t>(row * g_.columns + column)];
  }
  std::int32_t largest() const { return largest_; }

 private:
  PictureGeometry g_;
  std::vector<std::int32_t> first_;
  std::int32_t largest_ = 0;
};

// Whether this build draws pictures: DrawPicture needs cairo, libpng and
// fontconfig at build time, and without them is never to be called.
#ifndef KORDAVIN_PICTURES
#define KORDAVIN_PICTURES 0
#endif
inline constexpr bool kDrawsPictures = KORDAVIN_PICTURES;
#ifndef KORDAVIN_PICTURE_PACKAGES
#define KORDAVIN_PICTURE_PACKAGES "libcairo2-dev libpng-dev libfontconfig-dev"
#endif
// What a user installs to have them (Debian packages).
inline constexpr const char* kPicturePackages = KORDAVIN_PICTURE_PACKAGES;

// Where DrawPicture put things, in pixels: boxes hold what is drawn in
// them (text by its ink), with a pixel to spare for antialiasing.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  bool Contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};
struct PictureLayout {
  int width = 0, height = 0;
  Box grid;                // the cells
  double band_top = 0;     // the band under the frame
  std::vector<Box> parts;  // every text and mark in the band
  std::vector<Box> discs;  // the start's and the goal's, rings included
};
inline constexpr Rgb kFrameColour{225, 225, 225};
inline constexpr Rgb kBandColour{245, 245, 245};

// Writes the picture as a PNG to `file`, which stays open, and says where
// it put things; a write that fails is a Failure naming `name`. `heat` may
// be null.
PictureLayout DrawPicture(const Grid& grid, const PictureGeometry& g, const std::vector<Position>& route,
                          const HeatMap* heat, const std::string& caption, std::FILE* file, const std::string& name);

}  // namespace kordavin::internal
