#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "corvane/core/domain/settings_repository.h"
#include "corvane/core/services/source_app_icon_service/source_app_icon_service.h"
#include "corvane/features/settings/data/datasources/settings_local_data_source.h"
#include "corvane/features/settings/data/datasources/settings_remote_data_source.h"
#include "foundation/async/clock.h"
#include "foundation/stream/stream_controller.h"

namespace corvane {

// The local row is what everyone follows; a signed-in user's saves go on to
// the backend and backend rows that arrive replace the local row. A record of
// "anonymous" is never sent, fetched or subscribed. UI thread only; lives as
// long as the process.
class SettingsRepositoryImpl : public SettingsRepository {
 public:
  SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDataSource> local,
                         std::shared_ptr<SettingsRemoteDataSource> remote,
                         std::shared_ptr<SourceAppIconService> icons,
                         std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~SettingsRepositoryImpl() override;

  // A signed-in user without a local row gets the backend row when there is
  // one; the new record goes to the backend only when the backend is known
  // to hold none.
  QCoro::Task<UserSettings> load(std::string userId) override;
  QCoro::Task<void> update(UserSettings settings) override;
  QCoro::Task<std::optional<UserSettings>> refresh(std::string userId) override;
  foundation::Stream<std::optional<UserSettings>> watchLocal(std::string userId) override;
  QCoro::Task<void> startRealtime(std::string userId) override;
  QCoro::Task<void> stopRealtime() override;

 private:
  // One user's shared local stream; it follows the database from its first
  // listener on and replays the latest value.
  struct LocalFeed {
    foundation::ReplayStreamController<std::optional<UserSettings>> out;
    foundation::Subscription upstream;
  };

  QCoro::Task<void> sendToBackend(UserSettingsModel model);

  std::shared_ptr<SettingsLocalDataSource> local_;
  std::shared_ptr<SettingsRemoteDataSource> remote_;
  std::shared_ptr<SourceAppIconService> icons_;
  std::shared_ptr<foundation::Clock> clock_;
  // Users whose new record was kept local because the backend could not be
  // read: nothing of theirs is sent until a fetch has succeeded.
  std::set<std::string> awaitingFirstFetch_;
  std::map<std::string, std::unique_ptr<LocalFeed>> feeds_;
  std::shared_ptr<SettingsRemoteSubscription> subscription_;
  foundation::Subscription realtimeListener_;
  // Moves at every start and stop, so a start overtaken by another gives up.
  std::uint64_t realtimeGeneration_ = 0;
};

}  // namespace corvane
