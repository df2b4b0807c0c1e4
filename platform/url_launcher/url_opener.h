#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

namespace platform {

// Opens addresses in the user's external browser. UI thread only.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Whether the desktop could hand the address to a browser.
  virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
};

}  // namespace platform
