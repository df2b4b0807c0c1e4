#pragma once

#include "platform/url_launcher/url_opener.h"

namespace platform {

// QDesktopServices::openUrl (xdg-open on X11 desktops).
class QtUrlOpener : public UrlOpener {
 public:
  QCoro::Task<bool> openUrl(QUrl url) override;
};

}  // namespace platform
