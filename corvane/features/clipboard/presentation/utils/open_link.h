#pragma once

#include <QUrl>
#include <optional>
#include <string>

namespace corvane {

// The address "Open link" hands to the opener for an item's content: http and https links,
// and links written without a scheme as https; nothing for any other scheme (file:,
// javascript:, custom ones), which is never opened.
std::optional<QUrl> linkToOpen(const std::string& content);

}  // namespace corvane
