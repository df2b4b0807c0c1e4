#pragma once

#include <string_view>

namespace corvane {

// Whether the whole text is a web address: an optional lower-case "http://" or
// "https://", a dotted host ending in a label of two or more letters,
// "localhost" or four dot-separated groups of one to three digits, an optional
// ":" port and an optional "/" path free of white space. Nothing may precede
// or follow, not even a line break.
bool isUrl(std::string_view text);

}  // namespace corvane
