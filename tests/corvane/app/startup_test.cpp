/*
 * Tests start-up: how the hydrated state store opens under damage, a lock held by another
 * instance, unreadable files, a full disk and loose permissions, the removal of stale store files
 * from the temporary folder, the logging and reporting of cubit errors, and what happens when a
 * start-up step fails. The store tests share a fixture with a support folder and a temporary
 * folder reached through fake paths, plus a log sink whose text the checks search. The start-up
 * tests run runStartup or bootstrap with a StartupEnvironment whose preferences, analytics,
 * backend and user messages are replaced by lambdas, then clear the process-wide handlers that the
 * steps installed. In every start-up case the root-view factory must not run once a step has
 * failed.
 */
#include "corvane/app/startup/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCoreApplication>

#include "corvane/app/startup/app_bloc_observer.h"
#include "corvane/app/startup/hydrated_storage_setup.h"
#include "corvane/core/observability/observability.h"
#include "corvane/core/storage/crc32.h"
#include "engine/errors/framework_errors.h"
#include "foundation/async/event_loop.h"
#include "foundation/bloc/cubit.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/crash_reporter/crash_reporter.h"
#include "tests/corvane/core/storage/state_store_test_support.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_paths.h"
#include "tests/fakes/in_memory_preferences.h"
#include "tests/fakes/recording_http_transport.h"
#include "tests/fakes/recording_observability_service.h"
#include "tests/support/file_modes.h"
#include "tests/support/no_access.h"
#include "tests/support/no_room.h"
#include "tests/support/temp_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using foundation::runUntilDone;

// Writes the text to a new or truncated file; the stream is a temporary, so the file is closed by
// the end of the statement.
void touch(const fs::path& file, const std::string& text = "x") { std::ofstream(file) << text; }

class StateStoreSetup : public ::testing::Test {
 protected:
  // Each test gets its own support folder, where the store lives, and temporary folder, where
  // stale copies are removed.
  test_support::TempDir support;
  test_support::TempDir temporary;
  std::shared_ptr<platform::Paths> paths =
      std::make_shared<platform::FakePaths>(support.path(), temporary.path());
  // Captures the log lines of the code under test; the checks match fragments of their messages.
  foundation::CapturingLogSink log;

  // A store whose first frame passes its checksum but cannot be decoded.
  void damageStore() {
    // The entry is written and the store closed first, so the file on disk is complete before it
    // is altered.
    auto store = test::openStore(support.path());
    runUntilDone(store->write("SettingsCubit", foundation::Json{{"theme", "light"}}));
    test::closeStore(store);
    auto file = test::readBytes(test::boxPath(support.path()));
    // Changes one byte of the contents; the checksum is then rewritten, so the file passes the
    // checksum and fails only when decoded.
    file[4] = 2;
    // The checksum covers every byte except the last four, which hold the checksum itself.
    const std::uint32_t crc = crc32(file.data(), file.size() - 4);
    // Stored low byte first: a checksum of 0x11223344 becomes the bytes 0x44, 0x33, 0x22, 0x11.
    for (int i = 0; i < 4; ++i) file[file.size() - 4 + i] = std::uint8_t(crc >> (8 * i));
    test::writeBytes(test::boxPath(support.path()), file);
  }
};

TEST_F(StateStoreSetup, ADamagedStoreIsDeletedAndOpenedEmpty) {
  damageStore();
  // Expected to recover rather than throw, by deleting the damaged file and opening an empty
  // store.
  auto store = runUntilDone(initializeHydratedStorage(paths));
  ASSERT_TRUE(store->isOpen());
  // The entry written before the damage is gone, because the whole file was cleared.
  EXPECT_FALSE(store->read("SettingsCubit"));
  EXPECT_TRUE(log.contains("attempting recovery by clearing the corrupted data"));
  EXPECT_TRUE(log.contains("Deleted corrupted hydrated_box.hive file"));
  // The store works again and keeps what is written now.
  runUntilDone(store->write("AuthCubit", foundation::Json{{"user", nullptr}}));
  test::closeStore(store);
  // Reopening from disk shows that the write made after recovery was kept.
  auto again = test::openStore(support.path());
  EXPECT_TRUE(again->read("AuthCubit"));
  test::closeStore(again);
}

TEST_F(StateStoreSetup, AStoreHeldByAnotherInstanceIsLeftUntouched) {
  // This store stays open for the whole test and holds the folder's lock.
  auto running = test::openStore(support.path());
  runUntilDone(running->write("ClipboardCubit", foundation::Json{{"items", 3}}));
  // Waits until the write has reached the file, so the byte snapshot taken next is final.
  StateStore::waitForPendingWork();
  const auto before = test::readBytes(test::boxPath(support.path()));

  // A held lock throws StateStoreLocked, leaves the hive bytes and the lock file as they were, and
  // is not treated as damage.
  EXPECT_THROW(runUntilDone(initializeHydratedStorage(paths)), StateStoreLocked);
  EXPECT_EQ(test::readBytes(test::boxPath(support.path())), before);
  EXPECT_TRUE(fs::exists(test::lockPath(support.path())));
  EXPECT_FALSE(log.contains("Deleted corrupted hydrated_box.hive file"));
  EXPECT_TRUE(log.contains("in use by another instance"));
  // The running instance still reads its data after the second open fails.
  EXPECT_TRUE(running->read("ClipboardCubit"));
  test::closeStore(running);
}

// A file of the store that cannot be opened now is no damage: nothing is deleted.
TEST_F(StateStoreSetup, AStoreFileThatCannotBeOpenedIsLeftAndTheOpeningFails) {
  // Each name is copied from the list, and the lock file and the hive file are made unreadable in
  // turn.
  for (const std::string name : {"hydrated_box.lock", "hydrated_box.hive"}) {
    SCOPED_TRACE(name);
    auto before = test::openStore(support.path());
    runUntilDone(before->write("SettingsCubit", foundation::Json{{"theme", "light"}}));
    test::closeStore(before);
    // Rewrites the lock file with fixed content, so it exists in both passes before access is
    // taken away.
    touch(fs::path(support.path()) / "hydrated_box.lock", "{\"isolated\":false}");
    const auto hive = test::readBytes(test::boxPath(support.path()));
    {
      // Access to the named file is removed only while this block runs and comes back when locked
      // goes out of scope.
      test_support::NoAccess locked(support.path(), support.file(name));
      EXPECT_THROW(runUntilDone(initializeHydratedStorage(paths)), StateStoreError);
    }
    // The hive file is unchanged byte for byte, so an access error never leads to deletion.
    EXPECT_EQ(test::readBytes(test::boxPath(support.path())), hive);
    if (name == "hydrated_box.lock") {
      EXPECT_TRUE(fs::exists(test::lockPath(support.path())));
    }
    // Both passes share the log, so neither pass may mention corruption at all.
    EXPECT_FALSE(log.contains("corrupted"));
    EXPECT_TRUE(log.contains("its files are left alone"));
    // Once access is back, the same folder opens normally with the earlier entry.
    auto store = runUntilDone(initializeHydratedStorage(paths));
    EXPECT_EQ(store->read("SettingsCubit"), (foundation::Json{{"theme", "light"}}));
    test::closeStore(store);
  }
}

// No room on the disk is no damage: the store opens with what it holds.
TEST_F(StateStoreSetup, AFullDiskKeepsTheStore) {
  test_support::FullDisk disk;
  // Skipped, with the reason, where a full disk cannot be set up.
  if (!disk.available()) GTEST_SKIP() << disk.whyUnavailable();
  // The store lives on the full disk, while the temporary folder stays on the normal one.
  auto onDisk = std::make_shared<platform::FakePaths>(disk.file("data"), temporary.path());
  auto before = test::openStore(disk.file("data"));
  runUntilDone(before->write("SettingsCubit", foundation::Json{{"theme", "light"}}));
  test::closeStore(before);
  // The disk is filled only after the entry is written and the store closed, so the data is
  // already on disk.
  disk.fill();

  // On a full disk the store must open with what it holds and must not take a failed write for
  // damage.
  auto store = runUntilDone(initializeHydratedStorage(onDisk));
  EXPECT_EQ(store->read("SettingsCubit"), (foundation::Json{{"theme", "light"}}));
  EXPECT_FALSE(log.contains("Deleted corrupted hydrated_box.hive file"));
  test::closeStore(store);
}

TEST_F(StateStoreSetup, TheDataFolderIsTheUsersOnlyAndAnOlderOneIsTightened) {
  // Under umask 022 new folders would be 0755 and files 0644, so the 0700 and 0600 results below
  // come from set-up, not from the umask.
  test_support::UmaskScope umask(022);
  {
    SCOPED_TRACE("a new installation");
    const std::string folder = support.file("share/Tarvolt");
    auto fresh = std::make_shared<platform::FakePaths>(folder, temporary.path());
    // Both the missing parent "share" and the data folder inside it are created, and both end up
    // as 0700.
    test::closeStore(runUntilDone(initializeHydratedStorage(fresh)));
    EXPECT_EQ(test_support::modeOf(support.file("share")), 0700u);
    EXPECT_EQ(test_support::modeOf(folder), 0700u);
  }
  {
    SCOPED_TRACE("what an older version left open to others");
    // The files the app keeps are created here readable by others, one of them in a subfolder.
    fs::create_directories(fs::path(support.path()) / "app_icons");
    for (const char* name : {"clipboard_db.sqlite", "clipboard_db.sqlite-wal",
                             "clipboard_db.sqlite-shm", "hydrated_box.hive", "app_icons/1.cache"})
      touch(fs::path(support.path()) / name);
    const std::string outside = temporary.file("outside");
    touch(outside);
    ::chmod(outside.c_str(), 0644);
    // A symlink inside the folder points to a file outside it; tightening must not follow it.
    fs::create_symlink(outside, fs::path(support.path()) / "link");
    ::chmod(support.path().c_str(), 0755);
    test::closeStore(runUntilDone(initializeHydratedStorage(paths)));
    // Folders are tightened to 0700 and each file, including the one in the subfolder, to 0600.
    EXPECT_EQ(test_support::modeOf(support.path()), 0700u);
    EXPECT_EQ(test_support::modeOf(support.file("app_icons")), 0700u);
    for (const char* name : {"clipboard_db.sqlite", "clipboard_db.sqlite-wal",
                             "clipboard_db.sqlite-shm", "hydrated_box.hive", "app_icons/1.cache"})
      EXPECT_EQ(test_support::modeOf(support.file(name)), 0600u) << name;
    EXPECT_EQ(test_support::modeOf(outside), 0644u) << "links are not followed";
  }
}

TEST_F(StateStoreSetup, OnlyTheTemporaryFolderIsCleanedAtEveryLaunch) {
  // Stale store files sit in the temporary folder while a real store exists in the support folder.
  touch(fs::path(temporary.path()) / "hydrated_box.hive");
  touch(fs::path(temporary.path()) / "hydrated_box.lock");
  auto store = test::openStore(support.path());
  test::closeStore(store);

  // Removes only the named files from the temporary folder and logs each removal.
  runUntilDone(cleanupOldHydratedStorage(paths));
  EXPECT_FALSE(fs::exists(fs::path(temporary.path()) / "hydrated_box.hive"));
  EXPECT_FALSE(fs::exists(fs::path(temporary.path()) / "hydrated_box.lock"));
  // The store in the support folder is kept.
  EXPECT_TRUE(fs::exists(test::boxPath(support.path())));
  EXPECT_TRUE(log.contains("Cleaned up old hydrated_box.hive from temporary directory"));
  EXPECT_TRUE(log.contains("Cleaned up old hydrated_box.lock from temporary directory"));
}

TEST_F(StateStoreSetup, AFailedCleanupOfTheTemporaryFolderIsLoggedAndStartUpGoesOn) {
  // A folder where the file should be cannot be removed as a file.
  fs::create_directories(fs::path(temporary.path()) / "hydrated_box.hive" / "inner");
  // The failure is caught and logged rather than thrown, so start-up can go on.
  EXPECT_NO_THROW(runUntilDone(cleanupOldHydratedStorage(paths)));
  EXPECT_TRUE(log.contains("Failed to clean up the old state store"));
}

// Carries the clipboard cubit's name, so the observer's log line and report show that name.
class Failing : public foundation::Cubit<int> {
 public:
  Failing() : Cubit("ClipboardCubit", 0) {}
  // addError hands the exception to the installed bloc observer.
  void fail() { addError(std::make_exception_ptr(std::runtime_error("boom"))); }
};

TEST(AppBlocObserver, AnErrorIsLoggedOnceAndReportedWithOnlyTheHoldersName) {
  foundation::CapturingLogSink log;
  test_fakes::ScopedObservability observability;
  const auto& service = observability.service;
  // The observer is process-wide, so it is cleared again before the checks and later tests run
  // without it.
  foundation::setBlocObserver(std::make_shared<AppBlocObserver>());
  Failing holder;
  holder.fail();
  // Runs queued work so the observer has handled the error before the checks.
  QCoreApplication::processEvents();
  foundation::setBlocObserver(nullptr);

  const auto lines = log.matching("onError(ClipboardCubit, boom, ");
  // Exactly one log line for the error, and its logger name is empty.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "");
  ASSERT_EQ(service->captures.size(), 1u);
  EXPECT_EQ(service->captures[0].error, "boom");
  // The report's hint holds only the holder's name, not its state.
  EXPECT_EQ(service->captures[0].hint, (foundation::Json{{"bloc", "ClipboardCubit"}}));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A throwing preferences step must stop start-up before the root view and must be both logged and
// reported.
TEST(Startup, AFailedStepIsLoggedByNameAndItsReportCarriesTheStep) {
  foundation::CapturingLogSink log;
  auto transport = std::make_shared<sdk::RecordingHttpTransport>();
  sdk::CrashReporterOptions options;
  // With a DSN set, the reporter sends its reports through the recording transport passed to init.
  options.dsn = "https://0123456789abcdef0123456789abcdef@o1.ingest.example.com/42";
  StartupEnvironment env;
  env.preferences = []() -> std::shared_ptr<platform::Preferences> {
    // The log line shows this error with the "Bad state: " prefix, as the expected text below
    // shows.
    throw foundation::StateError("the preferences file is unreadable");
  };
  env.tellUser = [](const std::string&) {};
  bool built = false;
  // runStartup runs inside the crash reporter's init, so the report of the failed step goes
  // through the recording transport.
  foundation::runUntilDone(sdk::CrashReporter::init(
      options,
      [&]() {
        return runStartup(
            [&]() -> QWidget* {
              built = true;
              return nullptr;
            },
            env);
      },
      transport));
  // The reporter and the handlers installed by the steps are process-wide, so they are reset
  // before the next tests.
  sdk::CrashReporter::resetForTesting();
  // What the steps before it installed for the process.
  engine::setFrameworkErrorHandler({});
  foundation::setBlocObserver(nullptr);

  EXPECT_FALSE(built) << "the root view never runs after a failed step";
  EXPECT_TRUE(
      log.contains("Start-up step \"encrypted preferences\" failed: Bad state: the preferences "
                   "file is unreadable"))
      << [&] {
           std::string all;
           for (const auto& r : log.records()) all += r.message + "\n";
           return all;
         }();
  // The last request is the report of the failed step; its body carries a "startup" key and the
  // step's name.
  ASSERT_FALSE(transport->requests().empty());
  const QByteArray body = transport->requests().back().body;
  EXPECT_TRUE(body.contains("\"startup\"")) << body.toStdString();
  EXPECT_TRUE(body.contains("encrypted preferences"));
}

// Each way start-up fails tells the user, beside the log, which step it was
// and what to do, and bootstrap says start-up did not complete (the library's
// entry then ends the process, so the single-instance claim goes too).
TEST(Startup, AFailedStartUpTellsTheUserTheStepAndWhatToDo) {
  // Each case arranges one failure; the message to the user must begin with the step and its error
  // and contain the advice somewhere.
  struct Case {
    const char* name;
    std::function<void(const fs::path& support, StartupEnvironment& env)> arrange;
    std::string said;    // the step and the error
    std::string advice;  // what to do
  };
  // Held outside the cases, so the store opened by the second case keeps its lock while bootstrap
  // runs.
  std::shared_ptr<StateStore> running;
  const std::vector<Case> cases = {
      {"unreadable preferences",
       [](const fs::path&, StartupEnvironment& env) {
         env.preferences = []() -> std::shared_ptr<platform::Preferences> {
           throw platform::PreferencesError(
               "Cannot read the preferences in /p/preferences.json: Is a directory");
         };
       },
       "the start-up step \"encrypted preferences\" failed: Cannot read the preferences in "
       "/p/preferences.json: Is a directory\nIts preferences could not be read.",
       "move it aside to start with default preferences, then start Tarvolt again."},
      {"a store locked by another process",
       [&running](const fs::path& support, StartupEnvironment&) {
         // Opening the store in the support folder before bootstrap makes the state store step
         // find it locked.
         running = test::openStore(support.string());
       },
       "the start-up step \"state store\" failed: The state store is in use by another "
       "process",
       "Another Tarvolt process is using its data in "},
      {"a store that cannot be opened after the clean-up",
       [](const fs::path& support, StartupEnvironment&) {
         // A folder with an entry inside, where the hive file belongs, can be neither removed nor
         // opened as a file.
         fs::create_directories(support / "hydrated_box.hive" / "inner");
       },
       "the start-up step \"state store\" failed: ",
       " could not be opened. Make sure the folder and its files are yours and can be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh folders and a fresh environment for each case, so no case sees another case's files.
    test_support::TempDir support;
    test_support::TempDir temporary;
    StartupEnvironment env;
    env.paths = std::make_shared<platform::FakePaths>(support.path(), temporary.path());
    env.preferences = [] { return std::make_shared<platform::InMemoryPreferences>(); };
    // Analytics and backend finish at once, so each case fails only at the step it arranges.
    env.initializeAnalytics = []() -> QCoro::Task<void> { co_return; };
    env.initializeBackend = [](std::shared_ptr<EncryptedPreferences>) -> QCoro::Task<void> {
      co_return;
    };
    env.crashReportTransport = std::make_shared<sdk::RecordingHttpTransport>();
    std::string told;
    // Appends every message, so all of them are searched by the checks.
    env.tellUser = [&told](const std::string& text) { told += text; };
    c.arrange(fs::path(support.path()), env);
    bool built = false;
    // bootstrap reports a failed step by returning false instead of throwing.
    const bool completed = foundation::runUntilDone(bootstrap(
        [&]() -> QWidget* {
          built = true;
          return nullptr;
        },
        env));
    sdk::CrashReporter::resetForTesting();
    engine::setFrameworkErrorHandler({});
    foundation::setBlocObserver(nullptr);
    // The second case's store is closed only after bootstrap returned, then reset so the next case
    // starts without it.
    if (running) test::closeStore(running);
    running.reset();

    EXPECT_FALSE(completed);
    EXPECT_FALSE(built);
    // rfind at position 0 returns 0 only when told begins with the prefix.
    EXPECT_EQ(told.rfind("Tarvolt could not start: " + c.said, 0), 0u) << told;
    EXPECT_NE(told.find(c.advice), std::string::npos) << told;
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Start-up up to the step that ends it: the SDK set-ups as scripted, and a state
// store whose folder is a file, so it cannot be opened before or after its clean-up.
TEST(Startup, DuplicateAppGoesOnABackendErrorEndsAndAStoreThatCannotBeOpenedEndsBeforeTheRootView) {
  // Each case scripts the analytics and backend results and names the step that must be logged as
  // failed.
  struct Case {
    const char* what;
    const char* analyticsError;
    const char* backendError;
    const char* failedStep;
    bool sdkStepPassed;
  };
  // A duplicate analytics app is skipped and start-up fails later at the state store; a backend
  // error ends at the combined step before the store cleanup; with both starting, the state store
  // fails.
  const Case cases[] = {
      {"the analytics app exists already",
       "[core/duplicate-app] A Firebase App named \"[DEFAULT]\" already exists", nullptr,
       "state store", true},
      {"the backend cannot start", nullptr, "backend unreachable", "analytics and backend", false},
      {"both start", nullptr, nullptr, "state store", true},
  };
  for (const Case& c : cases) {
    foundation::CapturingLogSink log;
    test_support::TempDir dir;
    // A regular file sits where the data folder should be, so the store folder cannot be created.
    touch(fs::path(dir.file("support")));
    StartupEnvironment env;
    // A local service locator keeps the registrations of this run out of the process-wide one.
    foundation::ServiceLocator locator;
    env.locator = &locator;
    env.paths = std::make_shared<platform::FakePaths>(dir.file("support"), dir.file("tmp"));
    env.preferences = [] { return std::make_shared<platform::InMemoryPreferences>(); };
    env.prefsKey = "tarvolt-dev-key!";
    // Throws the given text when there is one and otherwise completes, so null means success.
    const auto failing = [](const char* error) -> QCoro::Task<void> {
      if (error) throw foundation::Exception(error);
      co_return;
    };
    env.initializeAnalytics = [&]() { return failing(c.analyticsError); };
    env.initializeBackend = [&](std::shared_ptr<EncryptedPreferences>) {
      return failing(c.backendError);
    };
    bool built = false;
    // However a failed start-up ends the process, the steps after it never run.
    try {
      // Whatever runStartup throws is swallowed; only the log and the side effects are checked.
      runUntilDone(runStartup(
          [&]() -> QWidget* {
            built = true;
            return nullptr;
          },
          env));
    } catch (...) {
    }
    engine::setFrameworkErrorHandler({});
    foundation::setBlocObserver(nullptr);

    EXPECT_FALSE(built) << c.what;
    EXPECT_TRUE(log.contains(std::string("Start-up step \"") + c.failedStep + "\" failed"))
        << c.what;
    // The duplicate-app error is logged as already initialised and skipped, only in the case that
    // scripts it.
    EXPECT_EQ(log.contains("Firebase already initialized, skipping..."),
              c.analyticsError != nullptr)
        << c.what;
    // The cleanup step is logged only when the analytics and backend step passed.
    EXPECT_EQ(log.contains("Start-up step: old state store cleanup"), c.sdkStepPassed) << c.what;
    if (c.sdkStepPassed) {
      // A data folder that cannot be made is no damage: nothing is deleted.
      EXPECT_TRUE(log.contains("its files are left alone")) << c.what;
      EXPECT_FALSE(log.contains("corrupted")) << c.what;
      // The support file is still a regular file, so nothing was deleted.
      EXPECT_TRUE(fs::is_regular_file(dir.file("support"))) << c.what;
    }
    // No case reaches the steps that come after the state store.
    EXPECT_FALSE(log.contains("Start-up step: dependencies")) << c.what;
    EXPECT_FALSE(log.contains("Start-up step: window")) << c.what;
    // After the store step has failed, no hydrated storage is installed.
    EXPECT_FALSE(foundation::hydratedStorage()) << c.what;
  }
}

}  // namespace
}  // namespace corvane
