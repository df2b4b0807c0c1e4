/*
 * Converts the item's content to a QString and lets platform::webLinkUrl choose the address to
 * open.
 */
#include "corvane/features/clipboard/presentation/utils/open_link.h"

#include "platform/link_preview/web_link.h"

namespace corvane {

std::optional<QUrl> linkToOpen(const std::string& content) {
  return platform::webLinkUrl(QString::fromStdString(content));
}

}  // namespace corvane
