#pragma once

#include <optional>
#include <string>

namespace corvane {

// Kinds of captured content, in index order.
enum class ClipboardContentType { file, html, image, text, unknown, url };

// "file", "html", ... (what the content hash uses).
std::string clipboardContentTypeName(ClipboardContentType type);
std::optional<ClipboardContentType> clipboardContentTypeFromName(const std::string& name);
// "ClipboardContentType.file"
std::string toString(ClipboardContentType type);

}  // namespace corvane
