/*
 * Records each link asked for, then answers from the table or with a network-error failure that
 * has no metadata.
 */
#include "tests/fakes/fake_link_metadata_fetcher.h"

namespace platform {

QCoro::Task<LinkFetchResult> FakeLinkMetadataFetcher::fetch(QString link) {
  requests_.push_back(link);
  auto it = results_.find(link);
  if (it == results_.end()) co_return LinkFetchResult{std::nullopt, LinkFetchFailure::networkError};
  co_return it->second;
}

}  // namespace platform
