#pragma once

#include <QUrl>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

// The address "Open link" hands to the opener for an item's content: http and https links,
// and links written without a scheme as https; nothing for any other scheme (file:,
// javascript:, custom ones), which is never opened.
std::optional<QUrl> linkToOpen(const std::string& content);

// Opens the content's link with the opener (the desktop's by default); false when there is
// nothing that may be opened. The opener's outcome is not reported.
bool openLink(const std::string& content, const std::function<void(const QUrl&)>& opener = {});

}  // namespace corvane
