#pragma once

#include <string_view>

namespace corvane {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// Whether the text is empty or holds only Unicode white space (and U+FEFF),
// the characters a trim removes. Malformed UTF-8 is not blank.
bool isBlankText(std::string_view text);

}  // namespace corvane
