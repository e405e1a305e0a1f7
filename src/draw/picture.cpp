// picture.cpp - DrawPicture, with cairo. See picture.h.
#include "draw/picture.h"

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

#include "draw/utf8.h"

namespace kordavin::internal {
namespace {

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

// Base sizes in pixels, times the picture's text scale.
constexpr double kPad = 8;             // around the band's contents
constexpr double kCaptionPixels = 15;  // font sizes
constexpr double kLegendPixels = 13;
constexpr double kLabelPixels = 12;
constexpr double kSwatch = 13;  // a key's swatch, and the bar's height

// Text that cairo can draw whatever the bytes: UTF-8 characters as they
// are, a byte that is not UTF-8 (a file name may hold any) or a control
// character as '?', so a line is never invalid UTF-8.
std::string Printable(const std::string& text) {
  std::string s;
  for (std::size_t at = 0; at < text.size();) {
    const Character c = NextCharacter(text, at);
    const bool shown = c.valid && c.code >= 0x20 && c.code != 0x7f && !(c.code >= 0x80 && c.code < 0xA0);
    s.append(shown ? text.substr(at, c.length) : "?");
    at += c.length;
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
  // `text` in lines of at most `width` pixels: broken after a phrase (up
  // to ", " or "; ") where whole phrases fit, else at blanks, and a word
  // longer than a line inside it.
  std::vector<std::string> Wrap(const std::string& text, double size, double width) const {
    std::vector<std::string> lines;
    std::string line;
    std::size_t k = 0;
    while (k < text.size()) {
      std::size_t end = std::min(text.find(", ", k), text.find("; ", k));
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string phrase = text.substr(k, end - k);
      k = end + 1;
      std::string joined = line;
      if (!joined.empty()) joined += ' ';
      joined += phrase;
      if (Advance(joined, size) <= width) {
        line = joined;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      std::vector<std::string> words = WrapWords(phrase, size, width);
      line.clear();
      if (words.empty()) continue;  // a phrase of blanks
      line = words.back();
      words.pop_back();
      lines.insert(lines.end(), words.begin(), words.end());
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> WrapWords(const std::string& text, double size, double width) const {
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
      // A word wider than a line: cut where it fills one, between whole
      // characters (the text is UTF-8: a cut never splits one).
      auto next = [&word](std::size_t at) {
        do ++at;
        while (at < word.size() && (static_cast<unsigned char>(word[at]) & 0xC0) == 0x80);
        return at;
      };
      while (!fits(word)) {
        std::size_t cut = next(0);
        while (cut < word.size() && fits(word.substr(0, next(cut)))) cut = next(cut);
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

// What the band holds, placed: text lines, and marks drawn by DrawMark.
enum class MarkKind { kBar, kShadedBar, kKey, kRoute, kStart, kGoal };
struct Mark {
  Box box;
  MarkKind kind;
  Rgb colour;
};
struct Band {
  std::vector<Line> lines;
  std::vector<std::string> caption;  // the caption's lines, as drawn
  std::vector<Mark> marks;
  double height = 0;
};

// The band's contents for a picture `width` pixels wide, from y = 0, with
// its sizes times `scale`; `blocks` where the grid is drawn in blocks.
Band LayOutBand(const Typesetter& type, double width, double scale, const std::string& caption, const BlockCounts* heat,
                bool blocks, bool hashes, bool route) {
  Band band;
  const double pad = kPad * scale, swatch = kSwatch * scale, legend = kLegendPixels * scale;
  const double room = width - 2 * pad;
  double y = pad;
  auto text = [&](const std::string& s, double size) {
    for (const std::string& l : type.Wrap(s, size, room)) {
      band.lines.push_back(type.Place(l, size, pad, y));
      y += type.LineHeight(size);
    }
  };
  const std::size_t caption_from = band.lines.size();
  text(Printable(caption), kCaptionPixels * scale);
  for (std::size_t k = caption_from; k < band.lines.size(); ++k) band.caption.push_back(band.lines[k].text);
  if (heat != nullptr) {
    y += 4 * scale;
    // The search ends in the wave that reaches the goal, so the largest
    // count is the route's slides less one, and cells farther stay white.
    const std::string white = route ? "white: not reached before the goal" : "white: not reachable";
    text(blocks ? "colour: the fewest slides from the first row to a cell of the block; darker: more of the block "
                  "blocked; " +
                      white
                : "colour: the slides from the first row that reach the cell; " + white,
         legend);
    const double bar = std::min(240.0 * scale, room);
    const double bar_height = blocks ? 2 * swatch : swatch;
    band.marks.push_back({{pad, y + 2 * scale, bar, bar_height}, blocks ? MarkKind::kShadedBar : MarkKind::kBar, {}});
    y += bar_height + 4 * scale;
    Line low = type.Place("0", legend, pad, y);
    const std::string top = std::to_string(heat->largest());
    Line high = type.Place(top, legend, pad + bar - type.Advance(top, legend), y);
    band.lines.push_back(low);
    if (heat->largest() > 0) band.lines.push_back(high);
    y += type.LineHeight(legend);
  }
  // The keys, flowed left to right onto as many lines as they need.
  std::vector<std::pair<std::string, Mark>> keys = {{"blocked", {{}, MarkKind::kKey, kBlockedColour}}};
  if (heat != nullptr) {
    keys.push_back({route ? "not reached" : "not reachable", {{}, MarkKind::kKey, kOpenColour}});
  }
  if (hashes) keys.push_back({"'#': open, never a stop", {{}, MarkKind::kKey, kHashColour}});
  if (route) {
    keys.push_back({"route", {{}, MarkKind::kRoute, kRouteColour}});
    keys.push_back({"start", {{}, MarkKind::kStart, kStartColour}});
    keys.push_back({"goal", {{}, MarkKind::kGoal, kGoalColour}});
  }
  y += 4 * scale;
  const double line_height = std::max(swatch + 2 * scale, type.LineHeight(legend));
  double x = pad;
  for (auto& [label, mark] : keys) {
    const double w = swatch + 4 * scale + type.Advance(label, legend);
    if (x > pad && x + w > width - pad) {
      x = pad;
      y += line_height;
    }
    mark.box = {x, y + (line_height - swatch) / 2, swatch, swatch};
    band.marks.push_back(mark);
    const double text_top = y + (line_height - type.LineHeight(legend)) / 2;
    band.lines.push_back(type.Place(label, legend, x + swatch + 4 * scale, text_top));
    x += w + 12 * scale;
  }
  y += line_height;
  band.height = std::ceil(y + pad);
  return band;
}

// The marks' shapes: a disc for the start, a square for the goal, each
// filled with its colour, ringed dark and cased in the route's light
// casing; `radius` is the fill's.
double MarkOuter(double radius) { return radius + std::max(1.5, radius / 5) + std::max(1.0, radius / 6) + 1; }
void StartOrGoal(cairo_t* cr, double x, double y, double radius, bool goal, Rgb colour) {
  const double ring = std::max(1.5, radius / 5), casing = std::max(1.0, radius / 6);
  auto shape = [&](double r) {
    cairo_new_path(cr);
    if (goal) {
      const double h = r * 0.9;
      cairo_rectangle(cr, x - h, y - h, 2 * h, 2 * h);
    } else {
      cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
    }
  };
  shape(radius + ring + casing);
  SetSource(cr, kCasingColour);
  cairo_fill(cr);
  shape(radius + ring);
  SetSource(cr, kRingColour);
  cairo_fill(cr);
  shape(radius);
  SetSource(cr, colour);
  cairo_fill(cr);
}

void DrawMark(cairo_t* cr, const Mark& mark, double scale) {
  const Box& b = mark.box;
  switch (mark.kind) {
    case MarkKind::kBar:
    case MarkKind::kShadedBar: {
      // Columns by count; rows, in the shaded bar, by blocked share from 0
      // at the top to just under 1 at the bottom.
      const int rows = mark.kind == MarkKind::kBar ? 1 : static_cast<int>(b.h);
      for (int x = 0; x < static_cast<int>(b.w); ++x) {
        const Rgb c = Viridis(x / std::max(1.0, b.w - 1));
        for (int r = 0; r < rows; ++r) {
          SetSource(cr, rows == 1 ? c : Mix(c, kBlockedColour, kBlockShade * r / b.h));
          cairo_rectangle(cr, b.x + x, b.y + r * (b.h / rows), 1, b.h / rows);
          cairo_fill(cr);
        }
      }
      break;
    }
    case MarkKind::kKey:
      cairo_rectangle(cr, b.x, b.y, b.w, b.h);
      SetSource(cr, mark.colour);
      cairo_fill(cr);
      cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1);
      cairo_set_line_width(cr, 1);
      SetSource(cr, kTextColour);
      cairo_stroke(cr);
      break;
    case MarkKind::kRoute:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      for (const auto& [w, c] : {std::pair{5 * scale, kCasingColour}, std::pair{3 * scale, kRouteColour}}) {
        cairo_set_line_width(cr, w);
        SetSource(cr, c);
        cairo_move_to(cr, b.x + 3 * scale, b.y + b.h / 2);
        cairo_line_to(cr, b.x + b.w - 3 * scale, b.y + b.h / 2);
        cairo_stroke(cr);
      }
      break;
    case MarkKind::kStart:
    case MarkKind::kGoal: {
      double r = b.w / 2;  // the fill's radius for an outer radius of b.w / 2
      while (r > 1 && MarkOuter(r) > b.w / 2) r -= 0.25;
      StartOrGoal(cr, b.x + b.w / 2, b.y + b.h / 2, r, mark.kind == MarkKind::kGoal, mark.colour);
      break;
    }
  }
}

// The cells, straight into the pixels of `surface` from the grid's place:
// each block in its heat colour, or as dark as its blocked share; '#'
// cells apart where cells are single.
void FillCells(cairo_surface_t* surface, const Grid& grid, const PictureGeometry& g, const BlockCounts* heat,
               const Box& place) {
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto x0 = static_cast<std::int64_t>(place.x), y0 = static_cast<std::int64_t>(place.y);
  auto fill = [&](std::int64_t row, std::int64_t column, Rgb colour) {
    const std::uint32_t pixel = std::uint32_t{colour.r} << 16 | std::uint32_t{colour.g} << 8 | colour.b;
    for (std::int64_t y = y0 + row * g.c; y < y0 + (row + 1) * g.c; ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(data + y * stride) + x0;
      std::fill(line + column * g.c, line + (column + 1) * g.c, pixel);
    }
  };
  const std::int32_t largest = heat != nullptr ? heat->largest() : 0;
  if (grid.m == 0 || grid.n == 0) fill(0, 0, kOpenColour);  // the one block of an empty grid
  // Blocks a row of blocks at a time: the open cells of each, then colours.
  std::vector<BlockCells> row_blocks;
  for (std::int64_t row = 0; row * g.s < grid.m; ++row) {
    CellsOfBlocks(grid, g, row, row_blocks);
    for (std::int64_t column = 0; column * g.s < grid.n; ++column) {
      const BlockCells& cells = row_blocks[static_cast<std::size_t>(column)];
      const double blocked = 1.0 - static_cast<double>(cells.open) / static_cast<double>(cells.total);
      Rgb colour;
      if (heat != nullptr) {
        colour = HeatBlockColour(heat->At(row, column), largest, blocked);
      } else {
        colour = Mix(kOpenColour, kBlockedColour, blocked);
      }
      if (g.s == 1 && blocked == 0 && colour == kOpenColour && grid.Hash(row, column)) colour = kHashColour;
      fill(row, column, colour);
    }
  }
  cairo_surface_mark_dirty(surface);
}

// The numbers beside a small grid: every `step` cells, the least step of
// 1, 2, 5, 10, ... that keeps neighbours apart; and the room they take
// left of the grid and above it.
struct Numbering {
  std::int64_t step = 1;
  double size = 0;  // the numbers' font size
  double left = 0, top = 0;
};
Numbering NumberingOf(const Typesetter& measurer, const Grid& grid, double c, double scale) {
  Numbering numbers;
  numbers.size = kLabelPixels * scale;
  const std::string widest = std::to_string(std::max(grid.m, grid.n) - 1);
  const double need = std::max(measurer.Advance(widest, numbers.size), measurer.LineHeight(numbers.size)) + 4 * scale;
  for (const std::int64_t k : {1, 2, 5, 10, 20, 50, 100}) {
    numbers.step = k;
    if (static_cast<double>(k) * c >= need) break;
  }
  numbers.left = std::ceil(measurer.Advance(std::to_string(grid.m - 1), numbers.size) + 4 * scale);
  numbers.top = std::ceil(measurer.LineHeight(numbers.size) + 2 * scale);
  return numbers;
}

// The lines between the cells, and the numbers `frame` pixels off the grid.
void DrawCellLines(cairo_t* cr, const Typesetter& type, const Grid& grid, double c, const Numbering& numbers,
                   double frame, PictureLayout& layout) {
  const double gw = layout.grid.w, gh = layout.grid.h;
  SetSource(cr, kCellLineColour);
  for (std::int64_t j = 0; j <= grid.n; ++j) {
    cairo_rectangle(cr, layout.grid.x + static_cast<double>(j) * c - (j == grid.n ? 1 : 0), layout.grid.y, 1, gh);
  }
  for (std::int64_t i = 0; i <= grid.m; ++i) {
    cairo_rectangle(cr, layout.grid.x, layout.grid.y + static_cast<double>(i) * c - (i == grid.m ? 1 : 0), gw, 1);
  }
  cairo_fill(cr);
  const double size = numbers.size;
  for (std::int64_t i = 0; i < grid.m; i += numbers.step) {
    const std::string label = std::to_string(i);
    const double lh = type.LineHeight(size);
    Line line = type.Place(label, size, layout.grid.x - frame - type.Advance(label, size),
                           layout.grid.y + (static_cast<double>(i) + 0.5) * c - lh / 2);
    type.Draw(line);
    layout.labels.push_back(line.ink);
  }
  for (std::int64_t j = 0; j < grid.n; j += numbers.step) {
    const std::string label = std::to_string(j);
    Line line =
        type.Place(label, size, layout.grid.x + (static_cast<double>(j) + 0.5) * c - type.Advance(label, size) / 2,
                   layout.grid.y - frame - type.LineHeight(size));
    type.Draw(line);
    layout.labels.push_back(line.ink);
  }
  layout.texts = layout.labels;
}

// The band's lines and marks, laid out from its top.
void DrawBand(cairo_t* cr, const Typesetter& type, const Band& band, double scale, PictureLayout& layout) {
  for (Line line : band.lines) {
    line.baseline += layout.band_top;
    line.ink.y += layout.band_top;
    type.Draw(line);
    layout.parts.push_back(line.ink);
    layout.texts.push_back(line.ink);
  }
  for (Mark mark : band.marks) {
    mark.box.y += layout.band_top;
    DrawMark(cr, mark, scale);
    const Box& b = mark.box;
    layout.parts.push_back({b.x - 1, b.y - 1, b.w + 2, b.h + 2});
    if (mark.kind == MarkKind::kBar || mark.kind == MarkKind::kShadedBar) layout.legend.push_back(b);
    if (mark.kind == MarkKind::kKey) {
      layout.legend.push_back({b.x + 1, b.y + 1, b.w - 2, b.h - 2});
    }
  }
}

// The route, exactly: cell centres in pixels, the casing under the line,
// and the start's and the goal's marks of `radius`.
void DrawRoute(cairo_t* cr, const std::vector<Position>& route, const PictureGeometry& g, double scale, double radius,
               PictureLayout& layout) {
  const double c = static_cast<double>(g.c);
  const double per_cell = c / static_cast<double>(g.s);
  auto x = [&](const Position& p) { return layout.grid.x + (p.j + 0.5) * per_cell; };
  auto y = [&](const Position& p) { return layout.grid.y + (p.i + 0.5) * per_cell; };
  layout.route_width = std::max({2.0 * scale, 0.3 * c, 2.0});
  layout.casing_width = std::max(1.5, 0.4 * layout.route_width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& [w, colour] : {std::pair{layout.route_width + 2 * layout.casing_width, kCasingColour},
                                  std::pair{layout.route_width, kRouteColour}}) {
    cairo_set_line_width(cr, w);
    SetSource(cr, colour);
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
  }
  for (const auto& [p, goal] : {std::pair{route.front(), false}, std::pair{route.back(), true}}) {
    StartOrGoal(cr, x(p), y(p), radius, goal, goal ? kGoalColour : kStartColour);
    const double outer = MarkOuter(radius);
    layout.discs.push_back({x(p) - outer, y(p) - outer, 2 * outer, 2 * outer});
  }
}

}  // namespace

PictureLayout DrawPicture(const Grid& grid, const PictureGeometry& g, const std::vector<Position>& route,
                          const BlockCounts* heat, const std::string& caption, std::FILE* file,
                          const std::string& path) {
  struct Fonts {
    ~Fonts() { ReleaseFonts(); }  // after every cairo object below is gone
  } fonts;
  const double gw = static_cast<double>(g.grid_width()), gh = static_cast<double>(g.grid_height());
  const double c = static_cast<double>(g.c);
  PictureLayout layout;
  // Marks large enough to find on a large picture; the frame has room for
  // them around any cell.
  const double scale = TextScale(gw);
  const double radius = std::max({4.0 * scale, 0.4 * c, std::min(gw, gh) / 120.0});
  const double frame = std::ceil(MarkOuter(radius) + 1);
  const bool hashes = g.s == 1 && grid.has_hash();
  const bool blocks = g.s > 1;
  const bool numbered = g.s == 1 && g.c >= kLabelledCell && std::max(grid.m, grid.n) <= kLabelledSide;
  layout.text_scale = scale;

  // The layout, measured on a scratch surface: the numbers' room, the grid
  // centred in the width, the band below.
  Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1), &cairo_surface_destroy);
  Context measure(cairo_create(scratch.get()), &cairo_destroy);
  const Typesetter measurer(measure.get());
  const Numbering numbers = numbered ? NumberingOf(measurer, grid, c, scale) : Numbering{};
  const double left = frame + numbers.left, top = frame + numbers.top;
  layout.width = static_cast<int>(std::max(left + gw + frame, static_cast<double>(kMinPictureWidth)));
  layout.grid = {left + std::floor((layout.width - left - frame - gw) / 2), top, gw, gh};
  layout.band_top = top + gh + frame;
  const Band band = LayOutBand(measurer, layout.width, scale, caption, heat, blocks, hashes, !route.empty());
  layout.caption = band.caption;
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

  FillCells(surface.get(), grid, g, heat, layout.grid);
  const Typesetter type(cr);
  if (numbered) DrawCellLines(cr, type, grid, c, numbers, frame, layout);
  DrawBand(cr, type, band, scale, layout);
  if (!route.empty()) DrawRoute(cr, route, g, scale, radius, layout);
  cairo_surface_flush(surface.get());

  errno = 0;
  if (!WritePng(file, cairo_image_surface_get_data(surface.get()), cairo_image_surface_get_stride(surface.get()), width,
                height) ||
      std::fflush(file) != 0) {
    throw Failure(path, std::string("cannot write: ") + (errno != 0 ? std::strerror(errno) : "the PNG encoder failed"));
  }
  return layout;
}

}  // namespace kordavin::internal
