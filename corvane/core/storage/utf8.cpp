/*
 * Validates UTF-8 and tests text for blankness by walking it one code point at a time through
 * next(), which both public functions share; isValidUtf8 steps over ASCII bytes without decoding,
 * while isBlankText decodes every code point and checks it against the white-space set.
 */
#include "corvane/core/storage/utf8.h"

#include <cstdint>

namespace corvane {

namespace {
// Decodes one code point at text[i]; -1 when malformed. Advances i.
std::int32_t next(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  std::uint32_t cp;
  std::uint32_t min;
  // The lead byte's high bits give the count of continuation bytes, and min is the smallest code
  // point that needs that many, so an overlong form such as C0 80 for U+0000 decodes below min and
  // is refused.
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return -1;
  }
  // The sequence needs extra + 1 bytes from i; i never passes the size here, so the subtraction
  // cannot wrap.
  if (text.size() - i <= static_cast<std::size_t>(extra)) return -1;
  for (int k = 1; k <= extra; ++k) {
    const std::uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += extra + 1;
  return static_cast<std::int32_t>(cp);
}

bool isWhiteSpace(std::int32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}
}  // namespace

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII runs are the common case.
    if (static_cast<std::uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (next(text, i) < 0) return false;
  }
  return true;
}

bool isBlankText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::int32_t cp = next(text, i);
    if (cp < 0 || !isWhiteSpace(cp)) return false;
  }
  return true;
}

}  // namespace corvane
