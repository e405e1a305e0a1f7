// explorer.cpp - WriteExplorer: the page of draw/explorer.html with its
// data filled in. See explorer.h.
#include "draw/explorer.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "draw/explorer_engine.h"
#include "draw/utf8.h"

namespace kordavin::internal {

extern const char kExplorerPage[];  // draw/explorer.html, built in

namespace {

// A value's zigzag form (0, -1, 1, -2, ... as 0, 1, 2, 3, ...) as a
// little-endian base-128 varint.
void Varint(std::int64_t value, std::string& out) {
  auto v = value < 0 ? ~(static_cast<std::uint64_t>(value) << 1) : static_cast<std::uint64_t>(value) << 1;
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

std::string Deflate(const std::string& raw, const std::string& name) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6) != Z_OK) {
    throw Failure(name, "no memory to compress the page's data");
  }
  out.resize(size);
  return out;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / 57 + 1);
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    std::uint32_t v = std::uint32_t{static_cast<std::uint8_t>(bytes[k])} << 16;
    if (k + 1 < bytes.size()) v |= std::uint32_t{static_cast<std::uint8_t>(bytes[k + 1])} << 8;
    if (k + 2 < bytes.size()) v |= std::uint32_t{static_cast<std::uint8_t>(bytes[k + 2])};
    out.push_back(kDigits[v >> 18 & 63]);
    out.push_back(kDigits[v >> 12 & 63]);
    out.push_back(k + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=');
    out.push_back(k + 2 < bytes.size() ? kDigits[v & 63] : '=');
    if (k % 57 == 54) out.push_back('\n');  // lines of 76 digits
  }
  return out;
}

// A JSON string of ASCII alone, safe inside a script element: a UTF-8
// character as its code point (two escapes, a surrogate pair, past
// U+FFFF); a byte that is not UTF-8, and the characters that could end the
// script element (" \ < > &), as \u00XX of the byte itself.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  auto escape = [&out](std::uint32_t unit) {
    char code[16];
    std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(unit));
    out += code;
  };
  for (std::size_t at = 0; at < text.size();) {
    const Character c = NextCharacter(text, at);
    at += c.length;
    if (c.code >= 0x10000) {
      escape(0xD800 + ((c.code - 0x10000) >> 10));
      escape(0xDC00 + ((c.code - 0x10000) & 0x3FF));
    } else if (c.code < 0x20 || c.code >= 0x7f || c.code == '"' || c.code == '\\' || c.code == '<' || c.code == '>' ||
               c.code == '&') {
      escape(c.code);
    } else {
      out.push_back(static_cast<char>(c.code));
    }
  }
  return out + "\"";
}

std::string Json(Rgb c) {
  return "[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
}

// The page's own colours around the grid, light and, for a reader whose
// system asks for it, dark; the grid's colours (the picture's) are the
// same in both, so the legend holds in both.
struct PageColours {
  Rgb text, band, frame, rule, button;
};
constexpr PageColours kLightPage{kTextColour, kBandColour, kFrameColour, {221, 221, 221}, {239, 239, 239}};
constexpr PageColours kDarkPage{{232, 234, 237}, {32, 33, 36}, {52, 53, 56}, {84, 86, 90}, {60, 63, 66}};

std::string Json(const PageColours& c) {
  return "{\"text\":" + Json(c.text) + ",\"band\":" + Json(c.band) + ",\"frame\":" + Json(c.frame) +
         ",\"rule\":" + Json(c.rule) + ",\"button\":" + Json(c.button) + "}";
}

// The engine's module as the page holds it: deflated, in base64, made once.
const std::string& EngineWasm(const std::string& name) {
  static const std::string text = [&] {
    const std::span<const unsigned char> wasm = ExplorerEngine().wasm;
    return wasm.empty() ? std::string() : Base64(Deflate(std::string(wasm.begin(), wasm.end()), name));
  }();
  return text;
}

}  // namespace

void WriteExplorer(const Grid& grid, const PictureGeometry& g, const BlockCounts& heat, const ExplorerRoute& route,
                   const std::string& input_name, std::FILE* file, const std::string& name) {
  const std::int64_t rows = CeilDiv(grid.m, g.s), columns = CeilDiv(grid.n, g.s);
  // Each cell or block as a byte, its kind (0 open, 1 blocked, a block: all
  // its cells, 2 '#') plus 4 where it was reached; the counts of the
  // reached ones in order, each as its difference to the one before (small
  // along a slide or a wave's edge, so deflate takes most away); and a
  // block's blocked share of 255.
  std::string kinds, counts, shares;
  kinds.reserve(static_cast<std::size_t>(rows * columns));
  std::vector<BlockCells> blocks;
  std::int64_t last = 0, reached = 0;
  for (std::int64_t row = 0; row < rows; ++row) {
    if (g.s > 1) CellsOfBlocks(grid, g, row, blocks);
    for (std::int64_t column = 0; column < columns; ++column) {
      const std::int64_t count = heat.At(row, column);
      int kind = 0;
      if (g.s == 1) {
        kind = !grid.Open(row, column) ? 1 : grid.Hash(row, column) ? 2 : 0;
      } else {
        const auto [open, total] = blocks[static_cast<std::size_t>(column)];
        kind = open == 0 ? 1 : 0;
        shares.push_back(static_cast<char>((255 * (total - open) + total / 2) / total));
      }
      kinds.push_back(static_cast<char>(kind | (count >= 0 ? 4 : 0)));
      if (count >= 0) {
        Varint(count - last, counts);
        last = count;
        ++reached;
      }
    }
  }
  std::string path;
  Position at{0, 0};
  for (const Position& p : route.cells) {
    Varint(p.i - at.i, path);
    Varint(p.j - at.j, path);
    at = p;
  }
  std::vector<std::string> parts = {Deflate(kinds, name), Deflate(counts, name)};
  if (g.s > 1) parts.push_back(Deflate(shares, name));
  parts.push_back(Deflate(path, name));
  std::string all, lengths;
  for (const std::string& part : parts) {
    all += part;
    lengths += (lengths.empty() ? "" : ",") + std::to_string(part.size());
  }

  std::string viridis;
  for (const Rgb& c : ViridisSteps()) viridis += (viridis.empty() ? "" : ",") + Json(c);
  const PageEngine engine = ExplorerEngine();
  const std::string meta =
      "{\"name\":" + JsonString(input_name) + ",\"m\":" + std::to_string(grid.m) + ",\"n\":" + std::to_string(grid.n) +
      ",\"block\":" + std::to_string(g.s) + ",\"rows\":" + std::to_string(rows) +
      ",\"columns\":" + std::to_string(columns) + ",\"exact_cells\":" + std::to_string(kExplorerCells) +
      ",\"slides\":" + std::to_string(route.slides) + ",\"shortest\":" + std::to_string(route.shortest) +
      ",\"checked\":" + (route.checked ? "true" : "false") + ",\"largest\":" + std::to_string(heat.largest()) +
      ",\"route_cells\":" + std::to_string(route.cells.size()) + ",\"reached\":" + std::to_string(reached) +
      ",\"parts\":[" + lengths + "]" + ",\"hashes\":" + (g.s == 1 && grid.has_hash() ? "true" : "false") +
      ",\"viridis\":[" + viridis + "]" + ",\"shade\":" + std::to_string(kBlockShade) +
      ",\"open\":" + Json(kOpenColour) + ",\"blocked\":" + Json(kBlockedColour) + ",\"hash\":" + Json(kHashColour) +
      ",\"route\":" + Json(kRouteColour) + ",\"casing\":" + Json(kCasingColour) + ",\"ring\":" + Json(kRingColour) +
      ",\"start\":" + Json(kStartColour) + ",\"goal\":" + Json(kGoalColour) + ",\"frame\":" + Json(kFrameColour) +
      ",\"line\":" + Json(kCellLineColour) + ",\"band\":" + Json(kLightPage.band) +
      ",\"text\":" + Json(kLightPage.text) + ",\"rule\":" + Json(kLightPage.rule) +
      ",\"button\":" + Json(kLightPage.button) + ",\"dark\":" + Json(kDarkPage) +
      ",\"engine\":" + (engine.present() ? "true" : "false") +
      ",\"engine_packages\":" + JsonString(KORDAVIN_PAGE_ENGINE_PACKAGES) + "}";

  std::string_view page(kExplorerPage);
  errno = 0;
  auto put = [&](std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
      throw Failure(name, std::string("cannot write: ") + (errno != 0 ? std::strerror(errno) : "a short write"));
    }
  };
  // The page holds each placeholder once, in this order, each inside its
  // script element.
  const std::string data = Base64(all);
  const std::pair<std::string_view, std::string_view> fills[] = {{"KORDAVIN_META", meta},
                                                                 {"KORDAVIN_DATA", data},
                                                                 {"KORDAVIN_ENGINE_SCRIPT", engine.script},
                                                                 {"KORDAVIN_ENGINE_WASM", EngineWasm(name)}};
  for (const auto& [placeholder, text] : fills) {
    const std::size_t found = page.find(placeholder);
    assert(found != std::string_view::npos && page.find(placeholder, found + 1) == std::string_view::npos);
    put(page.substr(0, found));
    put(text);
    page.remove_prefix(found + placeholder.size());
  }
  put(page);
  if (std::fflush(file) != 0) throw Failure(name, std::string("cannot write: ") + std::strerror(errno));
}

}  // namespace kordavin::internal
