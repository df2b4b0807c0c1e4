#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "foundation/errors/exception.h"
#include "platform/updater/update_framework.h"
#include "platform/updater/update_window.h"
#include "platform/url_launcher/url_opener.h"

namespace platform {

// The feed could not be read or holds no version.
class UpdateCheckException : public foundation::Exception {
 public:
  using Exception::Exception;
};

// The update check against a feed of our own: a JSON object {"version": "1.2.0",
// "download_page": "https://…"} at the feed address (a build setting). It only tells: a newer
// version's page is opened in the browser when the user asks; nothing is downloaded or run.
// No feed: the window says updates are not configured.
class FeedUpdateFramework : public UpdateFramework {
 public:
  FeedUpdateFramework(std::string feedUrl, std::string currentVersion,
                      std::shared_ptr<UrlOpener> opener);
  ~FeedUpdateFramework() override;

  QCoro::Task<void> checkForUpdates() override;

  // The window the last check showed, while it is open.
  UpdateWindow* window() const { return window_; }

  // Whether `candidate` is a later dotted version than `current` ("1.10.0" > "1.9.2").
  static bool isNewer(const std::string& candidate, const std::string& current);

  // From the build settings, with the browser of the desktop.
  static std::shared_ptr<FeedUpdateFramework> instance();

 private:
  void show(const QString& message, QUrl downloadPage = {});

  std::string feedUrl_;
  std::string currentVersion_;
  std::shared_ptr<UrlOpener> opener_;
  std::unique_ptr<QNetworkAccessManager> manager_;
  QPointer<UpdateWindow> window_;
};

}  // namespace platform
