/*
 * Declares the backend settings source, which reaches the "user_settings" table through a shared
 * RemoteSyncClient, each row identified by its "user_id" column.
 */
#pragma once

#include <memory>

#include "corvane/core/network/remote_sync_client.h"
#include "corvane/features/settings/data/datasources/settings_remote_data_source.h"

namespace corvane {

// SettingsRemoteDataSource over the backend table client. UI thread only.
class SupabaseSettingsRemoteDataSource : public SettingsRemoteDataSource {
 public:
  static constexpr const char* kTable = "user_settings";
  // Used as the filter for fetch and watch, as the upsert's conflict key, and by the subscription
  // to drop rows of other users.
  static constexpr const char* kKeyColumn = "user_id";

  explicit SupabaseSettingsRemoteDataSource(std::shared_ptr<RemoteSyncClient> client);

  QCoro::Task<std::optional<UserSettingsModel>> fetchSettings(std::string userId) override;
  QCoro::Task<void> upsertSettings(foundation::Json settings) override;
  QCoro::Task<std::shared_ptr<SettingsRemoteSubscription>> subscribeSettings(
      std::string userId) override;

 private:
  std::shared_ptr<RemoteSyncClient> client_;
};

}  // namespace corvane
