/*
 * One test drives clipboard capture end to end. It assembles the database in a temporary folder,
 * the store and outbox over it, the Qt-backed clipboard manager and fakes for the rest. It then
 * copies text through xclip from a separate process and waits until the cubit's newest item and a
 * row in the SQLite file both hold it. Closing then waits out the cubit's last snapshot.
 */
#include <gtest/gtest.h>

#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/clipboard_manager/impl/flutter_clipboard_manager.h"
#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_local_data_source.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_outbox_local_data_source.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_outbox_impl.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_store_impl.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "foundation/async/event_loop.h"
#include "platform/clipboard/qt_clipboard_access.h"
#include "platform/clipboard/qt_clipboard_watcher.h"
#include "platform/sqlite/connection.h"
#include "tests/e2e/e2e_support.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_settings_repository.h"
#include "tests/fakes/fake_source_app_provider.h"
#include "tests/fakes/history_fakes.h"
#include "tests/fakes/memory_secure_storage.h"
#include "tests/support/temp_dir.h"

using namespace corvane;

namespace {

// Rows of the item table with this content, read from the file by a
// connection of our own.
int rowsWithContent(const std::string& file, const std::string& content) {
  // A connection of its own reads what reached the file rather than the cubit's memory; -1 marks a
  // query with no result, kept apart from 0 rows.
  platform::sqlite::Connection db(file);
  return static_cast<int>(
      db.queryInt("SELECT count(*) FROM clipboard_item_entries WHERE content = ?", {content})
          .value_or(-1));
}

}  // namespace

// An xclip copy on a real display travels the capture path into the
// history list and the clipboard database.
TEST(HistoryCaptureE2e, AnXclipCopyReachesTheListAndTheDatabase) {
  test_support::TempDir folder;
  // The database's folder is the temporary one, where the check below expects clipboard_db.sqlite.
  auto database = std::make_shared<ClipboardDatabase>([p = folder.path()]() { return p; });
  auto store = std::make_shared<LocalClipboardStoreImpl>(
      std::make_shared<DriftClipboardLocalDataSource>(database));
  auto outbox = std::make_shared<LocalClipboardOutboxImpl>(
      std::make_shared<DriftClipboardOutboxLocalDataSource>(database));
  auto manager = std::make_shared<FlutterClipboardManager>(
      std::make_shared<test_fakes::FakeSourceAppProvider>(),
      std::make_shared<platform::QtClipboardAccess>(),
      std::make_shared<platform::QtClipboardWatcher>(),
      std::make_shared<foundation::StreamController<ClipboardData>>());
  manager->initialize();
  auto clock = foundation::systemClock();
  auto settings = std::make_shared<test_fakes::FakeSettingsRepository>(clock);
  auto auth = std::make_shared<test_fakes::FakeAuthRepository>();
  auto tracker = std::make_shared<RetentionTracker>(
      std::make_shared<test_support::MemorySecureStorage>(), clock);
  ClipboardCubit cubit({std::make_shared<test_fakes::FakeDeviceIdProvider>(), auth, manager, store,
                        outbox, std::make_shared<test_fakes::FakeCleanupService>(), tracker,
                        settings, clock});
  settings->put(UserSettings::initial("anonymous", *clock));

  ASSERT_TRUE(e2e::xclipSet("copied under Xvfb"));
  // Only index 0 counts, so the copy must be the newest item, not merely present.
  const auto inList = [&]() {
    const auto& items = cubit.state().clipboardItems.value();
    return items && !items->empty() && (*items)[0].content == "copied under Xvfb";
  };
  // On timeout the message shows how many items the cubit holds.
  ASSERT_TRUE(e2e::waitUntil(inList)) << "items: " << cubit.state().totalItemsCount();
  EXPECT_EQ((*cubit.state().clipboardItems.value())[0].type, ClipboardItemType::text);
  EXPECT_EQ(rowsWithContent(folder.file("clipboard_db.sqlite"), "copied under Xvfb"), 1);

  foundation::runUntilDone(cubit.closeAsync());
  // Waiting out the last snapshot keeps it from running after the test's objects, the folder
  // included, are destroyed.
  EXPECT_TRUE(e2e::waitUntil([&]() { return !cubit.snapshotBusy(); })) << "the last snapshot";
}
