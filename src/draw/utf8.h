// utf8.h - the characters of a text that may not be UTF-8 (a file name may
// hold any bytes), for the picture's caption and the page's title.
//
// Contract: NextCharacter(text, at) reads the character at byte `at`: a
// well-formed UTF-8 sequence (the shortest form, no surrogate, at most
// U+10FFFF) gives its code point and its length; any other byte gives
// itself, a length of 1, and `valid` false, so that a caller shows it
// escaped. It never reads past the text.
// Cost: a few comparisons a byte.
// Tested by tests/picture_test.cpp (a UTF-8 name in the caption and the
// page, a name that is not UTF-8) and tests/browser/test_explorer.py.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kordavin::internal {

struct Character {
  std::uint32_t code = 0;
  std::size_t length = 1;
  bool valid = true;
};

inline Character NextCharacter(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  const Character invalid{lead, 1, false};
  std::size_t length = 0;
  std::uint32_t code = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return invalid;
  }
  if (text.size() - at < length) return invalid;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return invalid;
    code = code << 6 | (byte(k) & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return invalid;
  return {code, length, true};
}

}  // namespace kordavin::internal
