#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "corvane/app/di/register_data.h"
#include "corvane/core/network/supabase_remote_sync.h"
#include "corvane/core/services/source_app_icon_service/source_app_icon_service.h"
#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/clipboard_local_data_source.h"
#include "corvane/features/clipboard/data/datasources/clipboard_remote_data_source.h"
#include "corvane/features/clipboard/domain/repositories/clipboard_repository.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_outbox_repository.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_repository.h"
#include "corvane/features/settings/data/database/settings_database.h"
#include "corvane/features/settings/data/datasources/settings_local_data_source.h"
#include "corvane/features/settings/domain/repositories/local_settings_repository.h"
#include "foundation/async/event_loop.h"
#include "platform/sqlite/sqlite_exception.h"
#include "tests/fakes/fake_settings_repository.h"
#include "tests/fakes/in_memory_cache_service.h"
#include "tests/support/temp_dir.h"

using namespace corvane;

TEST(RegisterData, DatabasesAreEagerAndOpenAtTheirFirstQuery) {
  test_support::TempDir dir;
  int folderAsked = 0;
  // The folder provider counts its calls. A count of 0 after registration shows that no database
  // has asked where its file goes.
  FolderProvider folder = [&folderAsked, p = dir.file("support")]() {
    ++folderAsked;
    return p;
  };
  foundation::ServiceLocator locator;
  registerClipboardDatabase(locator, folder);
  registerSettingsDatabase(locator, folder);
  registerClipboardLocalDataSources(locator);
  registerSettingsLocalDataSource(locator);
  registerLocalClipboardRepositories(locator);
  // What the clipboard's remote data source and repository resolve: the table client (over a
  // backend that is off) and the icons.
  locator.registerEagerSingleton<RemoteSyncClient>([]() {
    // The remote sync client sits over a backend client built with default options, so nothing
    // reaches a real server.
    return std::make_shared<SupabaseRemoteSync>(
        std::make_shared<sdk::backend::BackendClient>(sdk::backend::BackendOptions{}));
  });
  // The icon service is lazy and uses an in-memory cache on the system clock.
  locator.registerLazySingleton<SourceAppIconService>([]() {
    return std::make_shared<SourceAppIconService>(
        std::make_shared<test_fakes::InMemoryCacheService<foundation::Bytes>>(
            foundation::systemClock()));
  });
  registerClipboardRemoteDataSource(locator);
  registerClipboardRepository(locator);
  // What the settings holder's row resolves.
  locator.registerLazySingleton<SettingsRepository>([]() {
    return std::make_shared<test_fakes::FakeSettingsRepository>(foundation::systemClock());
  });
  registerLocalSettingsRepository(locator);

  // The eager database singletons are already ready, while the lazy repository is not built until
  // its first get.
  EXPECT_TRUE(locator.isReady<ClipboardDatabase>());
  EXPECT_TRUE(locator.isReady<SettingsDatabase>());
  EXPECT_FALSE(locator.isReady<LocalClipboardRepository>());
  // flushEvents runs any queued events, so an open deferred to the event loop would also have
  // shown in folderAsked.
  foundation::flushEvents();
  EXPECT_EQ(folderAsked, 0) << "nothing opens at registration";

  // Two gets return the same pointer, and building the repository also builds its local data
  // source.
  auto store = locator.get<LocalClipboardRepository>();
  EXPECT_EQ(store, locator.get<LocalClipboardRepository>());
  EXPECT_TRUE(locator.isReady<ClipboardLocalDataSource>());
  // The first query opens the clipboard database in the "support" folder: the count is 0 on a new
  // file. A lookup of the anonymous settings yields an empty result.
  EXPECT_EQ(foundation::runUntilDone(store->getCount()), 0);
  EXPECT_FALSE(
      foundation::runUntilDone(locator.get<SettingsLocalDataSource>()->getSettings("anonymous")));
  // Both database files now exist under the subfolder that the provider returned.
  EXPECT_TRUE(std::filesystem::exists(dir.file("support/clipboard_db.sqlite")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("support/settings_db.sqlite")));

  // The remaining lazy singletons resolve. Getting the clipboard repository also makes its remote
  // data source and the icon service ready.
  EXPECT_TRUE(locator.get<LocalClipboardOutboxRepository>());
  EXPECT_TRUE(locator.get<ClipboardRepository>());
  EXPECT_TRUE(locator.isReady<ClipboardRemoteDataSource>());
  EXPECT_TRUE(locator.isReady<SourceAppIconService>());
  EXPECT_TRUE(locator.get<LocalSettingsRepository>());
}

TEST(RegisterData, QuittingClosesBothDatabasesAndLeavesNoWalFile) {
  test_support::TempDir dir;
  foundation::ServiceLocator locator;
  // Both providers return the temporary folder itself, so the files sit directly at dir/kFileName.
  registerClipboardDatabase(locator, [p = dir.path()]() { return p; });
  registerSettingsDatabase(locator, [p = dir.path()]() { return p; });
  auto clipboard = locator.get<ClipboardDatabase>();
  auto settings = locator.get<SettingsDatabase>();
  // One outbox row and one settings row are written, so that each database has a WAL file before
  // the quit.
  foundation::runUntilDone(clipboard->upsertOutbox(
      ClipboardOutboxEntry{"op", "item", "anonymous", "insert", std::nullopt, "dev", "pending",
                           std::nullopt, 0, std::nullopt, foundation::DateTime::utc(2025)}));
  foundation::runUntilDone(settings->transaction([](platform::sqlite::Connection& c) {
    c.execute(
        "INSERT INTO user_settings_entries (user_id, created_at, updated_at) "
        "VALUES ('anonymous', 0, 0);");
  }));
  const std::string files[] = {dir.file(ClipboardDatabase::kFileName),
                               dir.file(SettingsDatabase::kFileName)};
  // Asserting that the WAL files exist makes their absence after the quit meaningful.
  for (const auto& file : files) ASSERT_TRUE(std::filesystem::exists(file + "-wal")) << file;

  // Emits aboutToQuit synchronously on the application object, as a real quit would, so the
  // registered databases close before the checks below.
  QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);

  for (const auto& file : files) {
    EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << file;
    EXPECT_FALSE(std::filesystem::exists(file + "-shm")) << file;
  }
  // What was written is in the files themselves, and the closed databases open no more.
  EXPECT_EQ(platform::sqlite::Connection(files[0]).queryInt(
                "SELECT COUNT(*) FROM clipboard_outbox_entries;"),
            1);
  EXPECT_EQ(platform::sqlite::Connection(files[1]).queryInt(
                "SELECT COUNT(*) FROM user_settings_entries;"),
            1);
  // A query on the closed clipboard database throws SqliteException rather than reopening the
  // file.
  EXPECT_THROW(foundation::runUntilDone(clipboard->getCountNonDeleted()),
               platform::sqlite::SqliteException);
}
