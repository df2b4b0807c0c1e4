#pragma once

#include <vector>

#include "platform/url_launcher/url_opener.h"

namespace platform {

// Records the addresses and answers `result`.
class FakeUrlOpener : public UrlOpener {
 public:
  bool result = true;
  std::vector<QUrl> opened;

  QCoro::Task<bool> openUrl(QUrl url) override {
    opened.push_back(std::move(url));
    co_return result;
  }
};

}  // namespace platform
