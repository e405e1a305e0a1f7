// picture.cpp - DrawPicture and HeatMap, with cairo. See picture.h.
#include "route/picture.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

namespace kordavin {
namespace {

// Open cells of row `words` (kSlots apart) in columns [lo, hi).
std::int64_t OpenIn(const std::uint64_t* words, std::int64_t lo, std::int64_t hi) {
  std::int64_t open = 0;
  while (lo < hi) {
    const std::int64_t w = lo >> 6, bit = lo & 63;
    const std::int64_t take = std::min<std::int64_t>(64 - bit, hi - lo);
    const std::uint64_t mask = (take == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << take) - 1) << bit;
    open += std::popcount(words[kSlots * w + kOpen] & mask);
    lo += take;
  }
  return open;
}

void SetSource(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// libpng's errors go back to WritePng by longjmp; its warnings are dropped.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Writes cairo's RGB24 pixels (a 32-bit 0x00RRGGBB word each) to `file` as
// an 8-bit RGB PNG; false on any failure, errno telling a system's one.
// zlib runs at level 1 over the rows' differences to the row above: with
// cairo's own writer, at zlib's default level, the file took most of a
// picture's time (a 10000 x 10000 random grid drawn at 2000 x 2000 pixels:
// 1.93 s for the whole run, against 0.83 s), for a somewhat smaller file.
// Only plain locals live across the setjmp, as longjmp requires.
bool WritePng(std::FILE* file, const unsigned char* data, int stride, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // In memory a pixel's bytes are B, G, R and a filler (little-endian).
  static_assert(std::endian::native == std::endian::little);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < height; ++y) png_write_row(png, data + static_cast<std::ptrdiff_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The caption's text loads fonts through fontconfig, whose objects cairo
// keeps in caches for the life of the process; they are let go once the
// text is drawn (a picture draws text once), so that nothing is left
// allocated at exit for leak checkers to report.
void ReleaseFonts() {
  cairo_debug_reset_static_data();
  FcFini();
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

}  // namespace

void DrawPicture(const Grid& grid, const PictureGeometry& g, const std::vector<Position>& route,
                 const HeatMap* heat, const std::string& caption, std::FILE* file, const std::string& path) {
  struct Fonts {
    ~Fonts() { ReleaseFonts(); }  // after every cairo object below is gone
  } fonts;
  const auto width = static_cast<int>(g.width()), height = static_cast<int>(g.height());
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw Failure(path, "no memory for a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  auto fill = [&](std::int64_t row, std::int64_t column, Rgb c) {
    const std::uint32_t pixel = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    for (std::int64_t y = row * g.c; y < (row + 1) * g.c; ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(data + y * stride);
      std::fill(line + column * g.c, line + (column + 1) * g.c, pixel);
    }
  };
  const double largest = heat != nullptr ? std::max(1, heat->largest()) : 1;
  auto base = [&](std::int64_t row, std::int64_t column) {
    const std::int32_t count = heat != nullptr ? heat->At(row, column) : -1;
    return count >= 0 ? Viridis(count / largest) : kOpenColour;
  };
  if (grid.m == 0 || grid.n == 0) fill(0, 0, kOpenColour);  // the one block of an empty grid
  // Blocks a row of blocks at a time: the open cells of each, then colours.
  std::vector<std::int64_t> open(static_cast<std::size_t>(g.columns));
  for (std::int64_t row = 0; row * g.s < grid.m; ++row) {
    const std::int64_t top = row * g.s, bottom = std::min<std::int64_t>(grid.m, top + g.s);
    std::fill(open.begin(), open.end(), 0);
    for (std::int64_t i = top; i < bottom; ++i) {
      const std::uint64_t* words = grid.cells.data() + kSlots * i * static_cast<std::int64_t>(grid.W);
      for (std::int64_t column = 0; column < g.columns; ++column) {
        open[static_cast<std::size_t>(column)] +=
            OpenIn(words, column * g.s, std::min<std::int64_t>(grid.n, (column + 1) * g.s));
      }
    }
    for (std::int64_t column = 0; column * g.s < grid.n; ++column) {
      const std::int64_t cells = (bottom - top) * (std::min<std::int64_t>(grid.n, (column + 1) * g.s) - column * g.s);
      const double blocked = 1.0 - static_cast<double>(open[static_cast<std::size_t>(column)]) / static_cast<double>(cells);
      const Rgb under = base(row, column);
      const bool hash = g.s == 1 && blocked == 0 && under == kOpenColour && grid.Hash(top, column);
      fill(row, column, hash ? kHashColour : Mix(under, kBlockedColour, blocked));
    }
  }
  cairo_surface_mark_dirty(surface.get());

  Context context(cairo_create(surface.get()), &cairo_destroy);
  cairo_t* cr = context.get();
  // The band: background, caption, legend.
  const double band_top = static_cast<double>(g.rows * g.c);
  cairo_rectangle(cr, 0, band_top, width, kBandPixels);
  SetSource(cr, {245, 245, 245});
  cairo_fill(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The caption at 14 points, smaller where the picture is narrow.
  const bool legend = heat != nullptr && width >= 200;
  const double room = (legend ? width - std::min(160.0, width / 3.0) - 60 : width) - 12.0;
  cairo_set_font_size(cr, 14);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, caption.c_str(), &extents);
  if (extents.x_advance > room) cairo_set_font_size(cr, std::max(5.0, 14 * room / extents.x_advance));
  SetSource(cr, {20, 20, 20});
  cairo_move_to(cr, 6, band_top + 23);
  cairo_show_text(cr, caption.c_str());
  if (legend) {
    const double bar_w = std::min(160.0, width / 3.0), bar_x = width - bar_w - 40, bar_y = band_top + 10;
    for (int x = 0; x < static_cast<int>(bar_w); ++x) {
      SetSource(cr, Viridis(x / (bar_w - 1)));
      cairo_rectangle(cr, bar_x + x, bar_y, 1, 16);
      cairo_fill(cr);
    }
    SetSource(cr, {20, 20, 20});
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, bar_x - 12, bar_y + 13);
    cairo_show_text(cr, "0");
    cairo_move_to(cr, bar_x + bar_w + 4, bar_y + 13);
    cairo_show_text(cr, std::to_string(heat->largest()).c_str());
  }
  // The route, exactly: cell centres in pixels.
  if (!route.empty()) {
    const double scale = static_cast<double>(g.c) / static_cast<double>(g.s);
    auto x = [&](const Position& p) { return (p.j + 0.5) * scale; };
    auto y = [&](const Position& p) { return (p.i + 0.5) * scale; };
    cairo_set_line_width(cr, std::max(2.0, 0.35 * static_cast<double>(g.c)));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetSource(cr, kRouteColour);
    // Stroked kStrokeBatch slides at a time: cairo's memory for one path
    // grows with its length (a route of 400000 slides took 300 MB), and
    // round caps join the batches seamlessly.
    constexpr std::size_t kStrokeBatch = 1024;
    for (std::size_t k = 0; k + 1 < route.size(); k += kStrokeBatch) {
      cairo_move_to(cr, x(route[k]), y(route[k]));
      for (std::size_t t = k + 1; t <= std::min(route.size() - 1, k + kStrokeBatch); ++t) {
        cairo_line_to(cr, x(route[t]), y(route[t]));
      }
      cairo_stroke(cr);
    }
    // Discs large enough to find on a large picture, ringed in white.
    const double radius = std::max({4.0, 0.4 * static_cast<double>(g.c), std::min(width, height) / 120.0});
    for (const auto& [p, colour] : {std::pair{route.front(), kStartColour}, std::pair{route.back(), kGoalColour}}) {
      cairo_new_path(cr);
      cairo_arc(cr, x(p), y(p), radius, 0, 2 * std::numbers::pi);
      SetSource(cr, colour);
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, std::max(1.0, radius / 4));
      SetSource(cr, kOpenColour);
      cairo_stroke(cr);
    }
  }
  cairo_surface_flush(surface.get());

  errno = 0;
  if (!WritePng(file, data, stride, width, height) || std::fflush(file) != 0) {
    throw Failure(path, std::string("cannot write: ") + (errno != 0 ? std::strerror(errno) : "the PNG encoder failed"));
  }
}

}  // namespace kordavin
