#pragma once

#include <memory>

#include "corvane/core/network/remote_sync_client.h"
#include "sdk/backend/backend_client.h"

namespace corvane {

// RemoteSyncClient over the backend client: every request runs as the current session's user.
// UI thread only; catches nothing.
class SupabaseRemoteSync : public RemoteSyncClient {
 public:
  explicit SupabaseRemoteSync(std::shared_ptr<sdk::backend::BackendClient> client)
      : client_(std::move(client)) {}

  QCoro::Task<RemoteRows> fetch(std::string table, RemoteFilters filters, int limit) override;
  QCoro::Task<void> upsert(std::string table, RemoteRow row, std::string onConflict) override;
  // More or fewer than one filter entry is an error event, never a guess.
  foundation::Stream<RemoteRows> watch(std::string table, RemoteFilters filters,
                                       std::string primaryKey) override;

 private:
  std::shared_ptr<sdk::backend::BackendClient> client_;
};

}  // namespace corvane
