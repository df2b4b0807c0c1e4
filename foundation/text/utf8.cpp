/*
 * Decodes UTF-8 one code point at a time and builds checks and a UTF-16 conversion on that
 * decoder. decodeAt takes the sequence length from the lead byte and folds in continuation bytes
 * six bits at a time. A truncated, overlong, surrogate or out-of-range sequence is reported as a
 * one-byte malformed point, and isValid, isBlank and toUtf16 each walk the text with it.
 */
#include "foundation/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace foundation::utf8 {

CodePoint decodeAt(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  const CodePoint malformed{lead, 1, false};
  if (lead < 0x80) return {lead, 1, true};

  struct Form {
    unsigned char mask;
    unsigned char prefix;
    std::size_t length;
    char32_t minimum;  // smaller values would be overlong
  };
  // At most one form matches a lead byte: 0xE2 & 0xF0 is 0xE0, the three-byte prefix, while 0xE2 &
  // 0xE0 and 0xE2 & 0xF8 miss theirs. Continuation bytes 0x80..0xBF and leads 0xF8..0xFF match
  // none and are malformed.
  static constexpr Form kForms[] = {
      {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
  const Form* form = nullptr;
  for (const Form& f : kForms) {
    if ((lead & f.mask) == f.prefix) form = &f;
  }
  if (!form) return malformed;
  const std::size_t length = form->length;
  const char32_t minimum = form->minimum;
  char32_t value = lead & static_cast<unsigned char>(~form->mask);
  // A sequence cut off by the end of the text is rejected before any byte past the end is read.
  if (pos + length > text.size()) return malformed;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return malformed;
    value = (value << 6) | (next & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, so it is malformed rather
  // than a second spelling of NUL.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return malformed;
  }
  return {value, length, true};
}

bool isEcmaWhiteSpace(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isTrimmedWhiteSpace(char32_t c) { return c == 0x85 || isEcmaWhiteSpace(c); }

bool isValid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // Plain ASCII runs are the common case: eight bytes at a time (a copied text of megabytes).
    while (text.size() - pos >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, sizeof word);
      // A set high bit in any of the eight bytes ends the fast path, and the byte-wise loop takes
      // over from that position.
      if (word & 0x8080808080808080ull) break;
      pos += 8;
    }
    if (pos == text.size()) break;
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const CodePoint cp = decodeAt(text, pos);
    if (!cp.valid) return false;
    pos += cp.length;
  }
  return true;
}

bool isBlank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decodeAt(text, pos);
    if (!cp.valid || !isTrimmedWhiteSpace(cp.value)) return false;
    pos += cp.length;
  }
  return true;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decodeAt(text, pos);
    pos += cp.length;
    const char32_t c = cp.valid ? cp.value : 0xFFFD;
    // Surrogate pair example: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 is 0x3D, giving
    // 0xD83D, and 0xF600 & 0x3FF is 0x200, giving 0xDE00.
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  return units;
}

}  // namespace foundation::utf8
