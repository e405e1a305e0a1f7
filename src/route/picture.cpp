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

namespace kordavin::internal {
namespace {

// Open cells of row `words` (`stride` apart) in columns [lo, hi).
std::int64_t OpenIn(const std::uint64_t* words, std::int64_t stride, std::int64_t lo, std::int64_t hi) {
  std::int64_t open = 0;
  while (lo < hi) {
    const std::int64_t w = lo >> 6, bit = lo & 63;
    const std::int64_t take = std::min<std::int64_t>(64 - bit, hi - lo);
    const std::uint64_t mask = LowBits(take) << bit;
    open += std::popcount(words[stride * w + kOpen] & mask);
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

constexpr double kPad = 8;             // around the band's contents
constexpr double kCaptionPixels = 13;  // font sizes
constexpr double kLegendPixels = 11;
constexpr double kSwatch = 12;  // a key's swatch, and the bar's height
constexpr Rgb kTextColour{20, 20, 20};

// Text that cairo can draw whatever the bytes: non-ASCII bytes (a file
// name may hold any) become '?', so a line is never invalid UTF-8.
std::string Printable(const std::string& text) {
  std::string s = text;
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  }
  return s;
}

// One line of text to draw: where its baseline starts, and its ink's box.
struct Line {
  std::string text;
  double size, x, baseline;
  Box ink;
};

// Measures and places text with the picture's font; the same context then
// draws it, so what is measured is what is drawn.
class Typesetter {
 public:
  explicit Typesetter(cairo_t* cr) : cr_(cr) {
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  double Advance(const std::string& text, double size) const {
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    return e.x_advance;
  }
  double LineHeight(double size) const {
    cairo_set_font_size(cr_, size);
    cairo_font_extents_t f;
    cairo_font_extents(cr_, &f);
    return std::ceil(f.ascent + f.descent) + 2;
  }
  // The line with its top at `top`.
  Line Place(std::string text, double size, double x, double top) const {
    cairo_set_font_size(cr_, size);
    cairo_font_extents_t f;
    cairo_font_extents(cr_, &f);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    const double baseline = top + 1 + std::ceil(f.ascent);
    Line line{std::move(text), size, x, baseline, {}};
    line.ink = {std::floor(x + e.x_bearing) - 1, std::floor(baseline + e.y_bearing) - 1, std::ceil(e.width) + 3,
                std::ceil(e.height) + 3};
    return line;
  }
  // `text` in lines of at most `width` pixels: broken at blanks, and a word
  // longer than a line inside it.
  std::vector<std::string> Wrap(const std::string& text, double size, double width) const {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& s) { return Advance(s, size) <= width; };
    std::size_t k = 0;
    while (k < text.size()) {
      std::size_t end = text.find(' ', k);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(k, end - k);
      k = end + 1;
      std::string joined = line;
      if (!joined.empty()) joined += ' ';
      joined += word;
      if (fits(joined)) {
        line = joined;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line.clear();
      while (!fits(word)) {  // a word wider than a line: cut where it fills one
        std::size_t cut = 1;
        while (cut < word.size() && fits(word.substr(0, cut + 1))) ++cut;
        lines.push_back(word.substr(0, cut));
        word.erase(0, cut);
      }
      line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }
  void Draw(const Line& line) const {
    cairo_set_font_size(cr_, line.size);
    SetSource(cr_, kTextColour);
    cairo_move_to(cr_, line.x, line.baseline);
    cairo_show_text(cr_, line.text.c_str());
  }

 private:
  cairo_t* cr_;
};

// What the band holds, placed: text lines, and marks drawn by `draw`.
struct Band {
  std::vector<Line> lines;
  struct Mark {
    Box box;
    int kind;  // 0: the colour bar; 1: a swatch of `colour`; 2: a route swatch; 3: a disc of `colour`
    Rgb colour;
  };
  std::vector<Mark> marks;
  double height = 0;
};

// The band's contents for a picture `width` pixels wide, from y = 0.
Band LayOutBand(const Typesetter& type, double width, const std::string& caption, const HeatMap* heat, bool hashes,
                bool route) {
  Band band;
  const double room = width - 2 * kPad;
  double y = kPad;
  auto text = [&](const std::string& s, double size) {
    for (const std::string& l : type.Wrap(s, size, room)) {
      band.lines.push_back(type.Place(l, size, kPad, y));
      y += type.LineHeight(size);
    }
  };
  text(Printable(caption), kCaptionPixels);
  if (heat != nullptr) {
    y += 4;
    // The search ends in the wave that reaches the goal, so the largest
    // count is the route's slides less one, and cells farther stay white.
    text(route ? "colour: the slides from the first row that reach the cell; white: not reached before the goal"
               : "colour: the slides from the first row that reach the cell; white: not reachable",
         kLegendPixels);
    const double bar = std::min(200.0, room);
    band.marks.push_back({{kPad, y + 2, bar, kSwatch}, 0, {}});
    y += kSwatch + 4;
    Line low = type.Place("0", kLegendPixels, kPad, y);
    const std::string top = std::to_string(heat->largest());
    Line high = type.Place(top, kLegendPixels, kPad + bar - type.Advance(top, kLegendPixels), y);
    band.lines.push_back(low);
    if (heat->largest() > 0) band.lines.push_back(high);
    y += type.LineHeight(kLegendPixels);
  }
  // The keys, flowed left to right onto as many lines as they need.
  std::vector<std::pair<std::string, Band::Mark>> keys = {{"blocked", {{}, 1, kBlockedColour}}};
  if (hashes) keys.push_back({"'#': open, never a stop", {{}, 1, kHashColour}});
  if (route) {
    keys.push_back({"route", {{}, 2, kRouteColour}});
    keys.push_back({"start", {{}, 3, kStartColour}});
    keys.push_back({"goal", {{}, 3, kGoalColour}});
  }
  y += 4;
  const double line_height = std::max(kSwatch + 2, type.LineHeight(kLegendPixels));
  double x = kPad;
  for (auto& [label, mark] : keys) {
    const double w = kSwatch + 4 + type.Advance(label, kLegendPixels);
    if (x > kPad && x + w > width - kPad) {
      x = kPad;
      y += line_height;
    }
    mark.box = {x, y + (line_height - kSwatch) / 2, kSwatch, kSwatch};
    band.marks.push_back(mark);
    const double text_top = y + (line_height - type.LineHeight(kLegendPixels)) / 2;
    band.lines.push_back(type.Place(label, kLegendPixels, x + kSwatch + 4, text_top));
    x += w + 12;
  }
  y += line_height;
  band.height = std::ceil(y + kPad);
  return band;
}

void Disc(cairo_t* cr, double x, double y, double radius, Rgb colour) {
  cairo_new_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
  SetSource(cr, colour);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, std::max(1.0, radius / 4));
  SetSource(cr, kOpenColour);
  cairo_stroke(cr);
}

}  // namespace

PictureLayout DrawPicture(const Grid& grid, const PictureGeometry& g, const std::vector<Position>& route,
                          const HeatMap* heat, const std::string& caption, std::FILE* file, const std::string& path) {
  struct Fonts {
    ~Fonts() { ReleaseFonts(); }  // after every cairo object below is gone
  } fonts;
  const double gw = static_cast<double>(g.grid_width()), gh = static_cast<double>(g.grid_height());
  // Discs large enough to find on a large picture, ringed in white; the
  // frame has room for them around any cell.
  const double radius = std::max({4.0, 0.4 * static_cast<double>(g.c), std::min(gw, gh) / 120.0});
  const double frame = std::ceil(radius + std::max(1.0, radius / 4) / 2 + 1);
  const bool hashes = g.s == 1 && grid.has_hash();
  PictureLayout layout;
  layout.width = static_cast<int>(std::max<double>(gw + 2 * frame, kMinPictureWidth));
  layout.grid = {std::floor((layout.width - gw) / 2), frame, gw, gh};
  layout.band_top = gh + 2 * frame;
  Band band;
  {
    Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1), &cairo_surface_destroy);
    Context measure(cairo_create(scratch.get()), &cairo_destroy);
    band = LayOutBand(Typesetter(measure.get()), layout.width, caption, heat, hashes, !route.empty());
  }
  layout.height = static_cast<int>(layout.band_top + band.height);
  const int width = layout.width, height = layout.height;
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw Failure(path,
                  "no memory for a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  Context context(cairo_create(surface.get()), &cairo_destroy);
  cairo_t* cr = context.get();
  SetSource(cr, kFrameColour);
  cairo_paint(cr);
  cairo_rectangle(cr, 0, layout.band_top, width, band.height);
  SetSource(cr, kBandColour);
  cairo_fill(cr);
  cairo_surface_flush(surface.get());

  // The cells, straight into the pixels.
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const auto x0 = static_cast<std::int64_t>(layout.grid.x), y0 = static_cast<std::int64_t>(layout.grid.y);
  auto fill = [&](std::int64_t row, std::int64_t column, Rgb c) {
    const std::uint32_t pixel = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    for (std::int64_t y = y0 + row * g.c; y < y0 + (row + 1) * g.c; ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(data + y * stride) + x0;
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
      const auto position = static_cast<std::int64_t>(grid.stride);
      const std::uint64_t* words = grid.cells.data() + i * position * static_cast<std::int64_t>(grid.W);
      for (std::int64_t column = 0; column < g.columns; ++column) {
        open[static_cast<std::size_t>(column)] +=
            OpenIn(words, position, column * g.s, std::min<std::int64_t>(grid.n, (column + 1) * g.s));
      }
    }
    for (std::int64_t column = 0; column * g.s < grid.n; ++column) {
      const std::int64_t cells = (bottom - top) * (std::min<std::int64_t>(grid.n, (column + 1) * g.s) - column * g.s);
      const double blocked =
          1.0 - static_cast<double>(open[static_cast<std::size_t>(column)]) / static_cast<double>(cells);
      const Rgb under = base(row, column);
      const bool hash = g.s == 1 && blocked == 0 && under == kOpenColour && grid.Hash(top, column);
      fill(row, column, hash ? kHashColour : Mix(under, kBlockedColour, blocked));
    }
  }
  cairo_surface_mark_dirty(surface.get());

  // The band.
  const Typesetter type(cr);
  for (Line line : band.lines) {
    line.baseline += layout.band_top;
    line.ink.y += layout.band_top;
    type.Draw(line);
    layout.parts.push_back(line.ink);
  }
  for (Band::Mark mark : band.marks) {
    Box& b = mark.box;
    b.y += layout.band_top;
    switch (mark.kind) {
      case 0:
        for (int x = 0; x < static_cast<int>(b.w); ++x) {
          SetSource(cr, Viridis(x / std::max(1.0, b.w - 1)));
          cairo_rectangle(cr, b.x + x, b.y, 1, b.h);
          cairo_fill(cr);
        }
        break;
      case 1:
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        SetSource(cr, mark.colour);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetSource(cr, kTextColour);
        cairo_stroke(cr);
        break;
      case 2:
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SetSource(cr, mark.colour);
        cairo_move_to(cr, b.x + 2, b.y + b.h / 2);
        cairo_line_to(cr, b.x + b.w - 2, b.y + b.h / 2);
        cairo_stroke(cr);
        break;
      default:
        Disc(cr, b.x + b.w / 2, b.y + b.h / 2, b.w / 2 - 1, mark.colour);
        break;
    }
    layout.parts.push_back({b.x - 1, b.y - 1, b.w + 2, b.h + 2});
  }
  // The route, exactly: cell centres in pixels.
  if (!route.empty()) {
    const double scale = static_cast<double>(g.c) / static_cast<double>(g.s);
    auto x = [&](const Position& p) { return layout.grid.x + (p.j + 0.5) * scale; };
    auto y = [&](const Position& p) { return layout.grid.y + (p.i + 0.5) * scale; };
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
    for (const auto& [p, colour] : {std::pair{route.front(), kStartColour}, std::pair{route.back(), kGoalColour}}) {
      Disc(cr, x(p), y(p), radius, colour);
      const double outer = radius + std::max(1.0, radius / 4) / 2 + 1;
      layout.discs.push_back({x(p) - outer, y(p) - outer, 2 * outer, 2 * outer});
    }
  }
  cairo_surface_flush(surface.get());

  errno = 0;
  if (!WritePng(file, data, stride, width, height) || std::fflush(file) != 0) {
    throw Failure(path, std::string("cannot write: ") + (errno != 0 ? std::strerror(errno) : "the PNG encoder failed"));
  }
  return layout;
}

}  // namespace kordavin::internal
