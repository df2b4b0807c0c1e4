#pragma once

#include <QString>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "platform/link_preview/link_metadata.h"

namespace platform {

enum class LinkFetchFailure {
  none,
  invalidLink,        // not a web address with a host
  schemeNotAllowed,   // not http or https (the link or a redirect)
  addressNotAllowed,  // loopback, link-local, private range, or no address at all
  tooManyRedirects,
  timedOut,
  httpError,  // a status other than 2xx or a followed 3xx
  networkError,
};

std::string describe(LinkFetchFailure failure);

struct LinkFetchResult {
  std::optional<LinkMetadata> metadata;  // present exactly when failure is none
  LinkFetchFailure failure = LinkFetchFailure::none;

  bool ok() const { return failure == LinkFetchFailure::none; }
};

// Fetches the metadata of the page a copied link points to. UI thread only.
class LinkMetadataFetcher {
 public:
  virtual ~LinkMetadataFetcher() = default;
  // Never throws: a link that cannot be previewed gives a failure.
  virtual QCoro::Task<LinkFetchResult> fetch(QString link) = 0;
};

}  // namespace platform
