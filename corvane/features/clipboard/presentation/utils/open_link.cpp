#include "corvane/features/clipboard/presentation/utils/open_link.h"

#include <QDesktopServices>

#include "platform/link_preview/web_link.h"

namespace corvane {

std::optional<QUrl> linkToOpen(const std::string& content) {
  return platform::webLinkUrl(QString::fromStdString(content));
}

bool openLink(const std::string& content, const std::function<void(const QUrl&)>& opener) {
  const std::optional<QUrl> url = linkToOpen(content);
  if (!url) return false;
  if (opener)
    opener(*url);
  else
    QDesktopServices::openUrl(*url);
  return true;
}

}  // namespace corvane
