/*
 * Registers the two databases, the local and remote data sources, and the repositories layered on
 * them. Both databases are eager. Each is passed through closedAtQuit, which adds a hook to the
 * state store worker's quit sequence so the database is closed during that drain. Everything above
 * the databases is lazy and stacks as database, then data source, then repository. Each factory
 * resolves what sits below it at its first get. Some factories resolve a service only so that it
 * gets built, then drop the result.
 */
#include "corvane/app/di/register_data.h"

#include "corvane/core/domain/settings_repository.h"
#include "corvane/core/network/remote_sync_client.h"
#include "corvane/core/services/source_app_icon_service/source_app_icon_service.h"
#include "corvane/core/storage/state_store_worker.h"
#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_local_data_source.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_outbox_local_data_source.h"
#include "corvane/features/clipboard/data/datasources/supabase_remote_data_source.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_outbox_impl.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_store_impl.h"
#include "corvane/features/clipboard/data/repositories/supabase_repository_impl.h"
#include "corvane/features/settings/data/database/settings_database.h"
#include "corvane/features/settings/data/datasources/drift_settings_local_data_source.h"
#include "corvane/features/settings/data/repositories/local_settings_repository_impl.h"
#include "foundation/log/log.h"

namespace corvane {

using foundation::ServiceLocator;

namespace {

// Quitting closes the database within the state store's drain, so that no
// -wal file is left beside it.
template <typename Database>
std::shared_ptr<Database> closedAtQuit(std::shared_ptr<Database> db, const char* name) {
  // The hook holds only a weak_ptr, so registering it does not keep the database alive. If the
  // database is already gone at quit, nothing is closed.
  StateStoreWorker::instance().alsoAtQuit(
      [weak = std::weak_ptr<Database>(db), name]() -> StateStoreWorker::QuitWait {
        auto db = weak.lock();
        // An empty QuitWait tells the worker there is nothing to wait for.
        if (!db) return {};
        // close() is started at once. The returned waiter is then given the time left in the
        // drain. For example, with 150 ms left and the close still running, wait_for times out and
        // a warning is logged naming the database.
        auto closed = db->close();
        return [closed, name](std::chrono::milliseconds left) {
          // A timeout only logs a warning. It does not cancel the close or hold up the rest of the
          // quit beyond the time given.
          if (closed.wait_for(left) != std::future_status::ready)
            foundation::Log("storage", name).warning("Quitting before the database has closed");
        };
      });
  // The same pointer is returned, so the locator stores the very instance the quit hook watches.
  return db;
}

}  // namespace

void registerClipboardDatabase(ServiceLocator& locator, FolderProvider applicationSupportDir) {
  // The folder provider is moved into the factory. Being eager, the factory runs during this call
  // and the database object is built now.
  locator.registerEagerSingleton<ClipboardDatabase>([dir = std::move(applicationSupportDir)]() {
    return closedAtQuit(std::make_shared<ClipboardDatabase>(dir), "ClipboardDatabase");
  });
}

void registerSettingsDatabase(ServiceLocator& locator, FolderProvider applicationSupportDir) {
  locator.registerEagerSingleton<SettingsDatabase>([dir = std::move(applicationSupportDir)]() {
    return closedAtQuit(std::make_shared<SettingsDatabase>(dir), "SettingsDatabase");
  });
}

void registerClipboardLocalDataSources(ServiceLocator& locator) {
  // Both local data sources wrap the one ClipboardDatabase instance the locator holds, so they
  // share one connection object.
  locator.registerLazySingleton<ClipboardOutboxLocalDataSource>([&locator]() {
    return std::make_shared<DriftClipboardOutboxLocalDataSource>(locator.get<ClipboardDatabase>());
  });
  locator.registerLazySingleton<ClipboardLocalDataSource>([&locator]() {
    return std::make_shared<DriftClipboardLocalDataSource>(locator.get<ClipboardDatabase>());
  });
}

void registerSettingsLocalDataSource(ServiceLocator& locator) {
  locator.registerLazySingleton<SettingsLocalDataSource>([&locator]() {
    return std::make_shared<DriftSettingsLocalDataSource>(locator.get<SettingsDatabase>());
  });
}

void registerLocalClipboardRepositories(ServiceLocator& locator) {
  // The store and the outbox are separate lazy singletons, each resolving its own data source at
  // its first get.
  locator.registerLazySingleton<LocalClipboardRepository>([&locator]() {
    return std::make_shared<LocalClipboardStoreImpl>(locator.get<ClipboardLocalDataSource>());
  });
  locator.registerLazySingleton<LocalClipboardOutboxRepository>([&locator]() {
    return std::make_shared<LocalClipboardOutboxImpl>(
        locator.get<ClipboardOutboxLocalDataSource>());
  });
}

void registerClipboardRemoteDataSource(ServiceLocator& locator) {
  locator.registerLazySingleton<ClipboardRemoteDataSource>([&locator]() {
    // The result is discarded. The call only makes sure RemoteSyncClient exists before the remote
    // data source is made, which is built without arguments.
    locator.get<RemoteSyncClient>();
    return std::make_shared<SupabaseRemoteDataSource>();
  });
}

void registerClipboardRepository(ServiceLocator& locator) {
  locator.registerLazySingleton<ClipboardRepository>([&locator]() {
    // These gets build the remote data source and the icon service if they do not exist yet,
    // before the repository itself is made. Neither result is passed on.
    locator.get<ClipboardRemoteDataSource>();
    locator.get<SourceAppIconService>();
    return std::make_shared<SupabaseRepositoryImpl>();
  });
}

void registerLocalSettingsRepository(ServiceLocator& locator) {
  locator.registerLazySingleton<LocalSettingsRepository>([&locator]() {
    // SettingsRepository is resolved only so that it is built first. The returned repository takes
    // no constructor arguments.
    locator.get<SettingsRepository>();
    return std::make_shared<LocalSettingsRepositoryImpl>();
  });
}

}  // namespace corvane
