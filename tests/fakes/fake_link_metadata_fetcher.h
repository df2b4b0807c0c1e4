#pragma once

#include <QString>
#include <map>
#include <vector>

#include "platform/link_preview/link_metadata_fetcher.h"

namespace platform {

// Answers from a table; a link not in it fails with a network error.
class FakeLinkMetadataFetcher : public LinkMetadataFetcher {
 public:
  void setResult(const QString& link, LinkFetchResult result) {
    results_[link] = std::move(result);
  }
  QCoro::Task<LinkFetchResult> fetch(QString link) override;
  const std::vector<QString>& requests() const { return requests_; }

 private:
  std::map<QString, LinkFetchResult> results_;
  std::vector<QString> requests_;
};

}  // namespace platform
