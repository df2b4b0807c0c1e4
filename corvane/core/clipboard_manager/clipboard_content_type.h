#pragma once

#include <optional>
#include <string>

#include "foundation/text/enum_names.h"

namespace corvane {

// The enumerations of the library are named with foundation's enum names.
using foundation::enumByName;
using foundation::enumFromName;
using foundation::enumName;
using foundation::EnumNames;
using foundation::enumText;

// The kinds of clipboard content, each as X(value, name): the one list that the
// content type, the history's item type and its stored twin are made from. The
// names are what is stored, sent and hashed; the order means nothing.
// clang-format off
#define CORVANE_CONTENT_KINDS(X) \
  X(text, "text")                \
  X(image, "image")              \
  X(file, "file")                \
  X(url, "url")                  \
  X(html, "html")                \
  X(unknown, "unknown")
// clang-format on

CORVANE_NAMED_ENUM(ClipboardContentType, CORVANE_CONTENT_KINDS);

// "file", "html", ... (what the content hash uses).
std::string clipboardContentTypeName(ClipboardContentType type);
std::optional<ClipboardContentType> clipboardContentTypeFromName(const std::string& name);
// "ClipboardContentType.file"
std::string toString(ClipboardContentType type);

}  // namespace corvane
