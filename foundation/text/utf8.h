#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/export.h"

namespace foundation::utf8 {

// One code point read from UTF-8. A malformed byte reads as itself with
// valid = false and length 1, so callers can pass it through untouched.
struct TARVOLT_ENGINE_EXPORT CodePoint {
  char32_t value;
  std::size_t length;
  bool valid;
};

TARVOLT_ENGINE_EXPORT CodePoint decodeAt(std::string_view text, std::size_t pos);

// The white space of ECMAScript's \s: U+0009..U+000D, U+0020, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF. U+0085 is
// not among them.
TARVOLT_ENGINE_EXPORT bool isEcmaWhiteSpace(char32_t c);

// What a trim removes: the ECMAScript white space plus U+0085.
TARVOLT_ENGINE_EXPORT bool isTrimmedWhiteSpace(char32_t c);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
TARVOLT_ENGINE_EXPORT bool isValid(std::string_view text);

// Whether the text is empty or holds only characters a trim removes.
// Malformed UTF-8 is not blank.
TARVOLT_ENGINE_EXPORT bool isBlank(std::string_view text);

// UTF-16 code units of the text; malformed bytes become U+FFFD.
TARVOLT_ENGINE_EXPORT std::u16string toUtf16(std::string_view text);

}  // namespace foundation::utf8
