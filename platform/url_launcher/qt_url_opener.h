#pragma once

#include <QString>
#include <chrono>

#include "platform/url_launcher/url_opener.h"

namespace platform {

// Hands addresses to the desktop's opener program (xdg-open), started from an
// argument list, and answers by its exit status: a program that cannot be
// started or ends with a non-zero status (no browser, no handler for the
// scheme) is a failure. The wait runs on a thread of its own, never on the
// UI thread. An opener still running after the hand-over wait has a browser
// in its foreground (xdg-open runs some that way) and counts as opened; it
// is left to run. Called on the UI thread; the waiter posts the exit back.
class QtUrlOpener : public UrlOpener {
 public:
  static constexpr std::chrono::milliseconds kHandOverWait{3000};

  explicit QtUrlOpener(QString program = QStringLiteral("xdg-open"),
                       std::chrono::milliseconds handOverWait = kHandOverWait)
      : program_(std::move(program)), handOverWait_(handOverWait) {}

  QCoro::Task<bool> openUrl(QUrl url) override;

 private:
  QString program_;
  std::chrono::milliseconds handOverWait_;
};

}  // namespace platform
