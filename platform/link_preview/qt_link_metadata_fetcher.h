#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <memory>
#include <unordered_map>

#include "foundation/async/clock.h"
#include "platform/link_preview/address_policy.h"
#include "platform/link_preview/link_metadata_fetcher.h"

namespace platform {

// GET of the page over QNetworkAccessManager, metadata read with gumbo. Each hop's host goes
// through the address policy and the connection is made to the address it approved (the Host
// header and the TLS name stay the link's). A result is kept per address for a day.
class QtLinkMetadataFetcher : public LinkMetadataFetcher {
 public:
  static constexpr qint64 kMaxBodyBytes = 1024 * 1024;
  static constexpr int kMaxRedirects = 5;
  static constexpr foundation::Duration kTimeout = std::chrono::seconds(10);
  static constexpr foundation::Duration kCacheLifetime = std::chrono::hours(24);

  explicit QtLinkMetadataFetcher(
      std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
      std::shared_ptr<LinkAddressPolicy> policy = std::make_shared<PublicAddressPolicy>());
  ~QtLinkMetadataFetcher() override;

  QCoro::Task<LinkFetchResult> fetch(QString link) override;

 private:
  struct Hop;
  QCoro::Task<Hop> get(QUrl url, QHostAddress address, foundation::DateTime deadline);
  QCoro::Task<LinkFetchResult> fetchUncached(QUrl url);

  struct CacheEntry {
    LinkMetadata metadata;
    foundation::DateTime fetchedAt;
  };
  std::shared_ptr<foundation::Clock> clock_;
  std::shared_ptr<LinkAddressPolicy> policy_;
  std::unique_ptr<QNetworkAccessManager> manager_;  // made on first use, on the UI thread
  std::unordered_map<QString, CacheEntry> cache_;
};

}  // namespace platform
