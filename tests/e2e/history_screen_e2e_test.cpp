/*
 * End-to-end tests of the history screen. A fixture builds it over a real SQLite database in a
 * temporary folder and the real X11 clipboard. An in-process messenger joins the host's paste,
 * accessibility and frontmost-application channels to the library's services, and a fake window
 * controller records what the screen asks of it. Each test copies text through xclip and waits for
 * the cubit's history to take it. It then opens the screen in a window of its own and checks its
 * rows or drives it with XTest input. SetUp builds the cubits once the shared members exist, and
 * TearDown takes them down again.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QThreadPool>

#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/clipboard_manager/impl/flutter_clipboard_manager.h"
#include "corvane/core/services/paste_to_app_service/method_channel_paste_to_app_service.h"
#include "corvane/core/services/syntax_highlighter/syntax_highlight_service.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/features/accessibility/data/accessibility_repository_impl.h"
#include "corvane/features/accessibility/data/method_channel_accessibility_data_source.h"
#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_local_data_source.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_outbox_local_data_source.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_outbox_impl.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_store_impl.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_list_view.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_history_model.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_item_tile_delegate.h"
#include "engine/channels/method_channel.h"
#include "engine/messenger/in_process_messenger.h"
#include "foundation/async/event_loop.h"
#include "foundation/bloc/hydrated_storage.h"
#include "platform/clipboard/qt_clipboard_access.h"
#include "platform/clipboard/qt_clipboard_watcher.h"
#include "tarvolt/accessibility_channel.h"
#include "tarvolt/frontmost_app_channel.h"
#include "tarvolt/os/x11_os_services.h"
#include "tarvolt/paste_to_app_channel.h"
#include "tests/e2e/e2e_support.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_link_metadata_fetcher.h"
#include "tests/fakes/fake_settings_repository.h"
#include "tests/fakes/fake_source_app_provider.h"
#include "tests/fakes/fake_window_controller.h"
#include "tests/fakes/history_fakes.h"
#include "tests/fakes/memory_secure_storage.h"
#include "tests/support/temp_dir.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace corvane;
using foundation::runUntilDone;

namespace {

// The history tab over the real database, the real X11 clipboard and the
// host's channels, in a window of its own.
class HistoryScreenE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paste test expects the frontmost application's id to be kTargetId, the id this entry
    // carries.
    e2e::installTargetDesktopEntry();
    // Hydrated storage is set before any cubit exists and cleared only after all of them are
    // closed in TearDown.
    foundation::setHydratedStorage(storage);
    manager->initialize();
    settings->put(UserSettings::initial("anonymous", *clock));
    clipboard = std::make_shared<ClipboardCubit>(ClipboardCubit::Collaborators{
        std::make_shared<test_fakes::FakeDeviceIdProvider>(), auth, manager, store, outbox,
        std::make_shared<test_fakes::FakeCleanupService>(), tracker, settings, clock});
    search = std::make_shared<SearchCubit>(auth, store, settings);
    detail = std::make_shared<ClipboardDetailCubit>(ClipboardDetailCubit::Collaborators{
        accessibility, manager, std::make_shared<test_fakes::FakeDeviceIdProvider>(), outbox, store,
        paste, clock});
    settingsCubit = std::make_shared<SettingsCubit>(auth, settings, clock);
  }

  void TearDown() override {
    // The window and the view inside it go first, before the cubits handed to the view are closed.
    window.reset();
    // The clipboard cubit closes asynchronously and is waited for; the other cubits close at once.
    runUntilDone(clipboard->closeAsync());
    search->close();
    detail->close();
    settingsCubit->close();
    // Pool tasks finish first, so any results they post are among the events flushed next.
    QThreadPool::globalInstance()->waitForDone();
    foundation::flushEvents();
    foundation::setHydratedStorage(nullptr);
  }

  void openWindow() {
    HistoryScreenDeps d;
    d.clipboard = clipboard;
    d.search = search;
    d.detail = detail;
    d.settings = settingsCubit;
    d.window = controller;
    d.links = std::make_shared<platform::FakeLinkMetadataFetcher>();
    d.highlighter = std::make_shared<SyntaxHighlightService>();
    d.clock = clock;
    // Links, editing, settings and back are no-ops here; openUrl reports success at once.
    d.openUrl = [](QUrl) -> QCoro::Task<bool> { co_return true; };
    d.writePlainText = [](const QString&) {};
    d.openEditor = [](const ClipboardItem&) {};
    d.openHistorySettings = [] {};
    d.goBack = [] {};
    window = std::make_unique<QWidget>();
    window->setWindowTitle("History");
    view = new ClipboardView(std::move(d), window.get());
    // The view is a plain child, not in a layout, so it is sized along with the window.
    window->resize(900, 640);
    view->resize(900, 640);
    window->show();
    window->activateWindow();
    // Waiting until the window manager reports this window active keeps later XTest input from
    // landing elsewhere.
    ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == window->winId(); }));
  }

  // Waits until the history's newest item holds this content; its id then.
  std::string waitForNewest(const std::string& content) {
    std::string id;
    e2e::waitUntil([&]() {
      const auto& items = clipboard->state().clipboardItems.value();
      if (!items || items->empty() || (*items)[0].content != content) return false;
      id = (*items)[0].id;
      return true;
    });
    // The id stays empty on timeout, which the callers assert against.
    return id;
  }

  // The keys of the list's item rows, top first.
  std::vector<std::string> itemKeys() const {
    std::vector<std::string> keys;
    const auto* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      const std::string key =
          model->data(model->index(r), ClipboardHistoryModel::KeyRole).toString().toStdString();
      // rfind at position 0 is a prefix test, so section header rows are dropped and only item
      // keys remain.
      if (key.rfind("header:", 0) != 0) keys.push_back(key);
    }
    return keys;
  }

  // Two presses of the first button over the row through the X server.
  void doubleClickOnRow(int row) {
    // visualRect is in viewport coordinates; mapToGlobal turns its centre into screen coordinates
    // for XTest.
    const QRect rect = view->list()->visualRect(view->model()->index(row));
    const QPoint at = view->list()->viewport()->mapToGlobal(rect.center());
    // A connection of its own, apart from Qt's, sends the events through the server as real input
    // would.
    Display* d = XOpenDisplay(nullptr);
    // Screen -1 means the current screen.
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
    for (int i = 0; i < 2; ++i) {
      XTestFakeButtonEvent(d, 1, True, CurrentTime);
      XTestFakeButtonEvent(d, 1, False, CurrentTime);
    }
    // XSync waits until the server has handled all four events before the connection closes.
    XSync(d, False);
    XCloseDisplay(d);
  }

  // Members are built in declaration order: the folder before the database whose path lambda reads
  // it, and os and messenger before the channels that take them.
  test_support::TempDir folder;
  std::shared_ptr<foundation::InMemoryHydratedStorage> storage =
      std::make_shared<foundation::InMemoryHydratedStorage>();
  std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
  std::shared_ptr<ClipboardDatabase> database =
      std::make_shared<ClipboardDatabase>([p = folder.path()]() { return p; });
  std::shared_ptr<LocalClipboardStoreImpl> store = std::make_shared<LocalClipboardStoreImpl>(
      std::make_shared<DriftClipboardLocalDataSource>(database));
  std::shared_ptr<LocalClipboardOutboxImpl> outbox = std::make_shared<LocalClipboardOutboxImpl>(
      std::make_shared<DriftClipboardOutboxLocalDataSource>(database));
  std::shared_ptr<FlutterClipboardManager> manager = std::make_shared<FlutterClipboardManager>(
      std::make_shared<test_fakes::FakeSourceAppProvider>(),
      std::make_shared<platform::QtClipboardAccess>(),
      std::make_shared<platform::QtClipboardWatcher>(),
      std::make_shared<foundation::StreamController<ClipboardData>>());
  std::shared_ptr<test_fakes::FakeSettingsRepository> settings =
      std::make_shared<test_fakes::FakeSettingsRepository>(clock);
  std::shared_ptr<test_fakes::FakeAuthRepository> auth =
      std::make_shared<test_fakes::FakeAuthRepository>();
  std::shared_ptr<RetentionTracker> tracker = std::make_shared<RetentionTracker>(
      std::make_shared<test_support::MemorySecureStorage>(), clock);

  // The host's side and ours, as the running program joins them.
  std::shared_ptr<tarvolt::X11OsServices> os = std::make_shared<tarvolt::X11OsServices>();
  // Host channels hold its host end and library services its library end, so calls cross between
  // them within this process.
  engine::InProcessMessenger messenger;
  tarvolt::PasteToAppChannel pasteHost{os, messenger.hostEnd()};
  tarvolt::AccessibilityChannel accessibilityHost{os, messenger.hostEnd()};
  tarvolt::FrontmostAppChannel frontmostHost{os, messenger.hostEnd()};
  std::shared_ptr<MethodChannelPasteToAppService> paste =
      std::make_shared<MethodChannelPasteToAppService>(messenger.libraryEnd());
  std::shared_ptr<AccessibilityRepositoryImpl> accessibility =
      std::make_shared<AccessibilityRepositoryImpl>(
          std::make_shared<foundation::StreamController<bool>>(),
          std::make_shared<MethodChannelAccessibilityDataSource>(messenger.libraryEnd()));
  // Stands in for the window controller: the paste test sets its frontmost app and reads its
  // recorded calls.
  std::shared_ptr<FakeWindowController> controller = std::make_shared<FakeWindowController>();

  std::shared_ptr<ClipboardCubit> clipboard;
  std::shared_ptr<SearchCubit> search;
  std::shared_ptr<ClipboardDetailCubit> detail;
  std::shared_ptr<SettingsCubit> settingsCubit;
  std::unique_ptr<QWidget> window;
  ClipboardView* view = nullptr;
};

}  // namespace

TEST_F(HistoryScreenE2e, DoubleClickingARowPastesItsItemIntoTheRememberedApplication) {
  e2e::TargetApp target;
  // Started first, so the target's window is active when the frontmost application is asked for.
  ASSERT_TRUE(target.start());
  // What the window remembers on opening: the application in front, as the host tells it.
  engine::MethodChannel frontmost(tarvolt::FrontmostAppChannel::kName, messenger.libraryEnd());
  // The host answers with a map; bundle_id and name become the remembered SourceApp.
  const engine::EncodableValue app = runUntilDone(frontmost.invokeMethod("get"));
  ASSERT_TRUE(app.isMap()) << app.toString();
  controller->frontmost =
      SourceApp{app.find("bundle_id")->asString(), app.find("name")->asString(), std::nullopt};
  ASSERT_EQ(controller->frontmost->bundleId, e2e::kTargetId);

  ASSERT_TRUE(e2e::xclipSet("the older copy"));
  // Each copy is waited into the history before the next one is made, which fixes their order.
  const std::string older = waitForNewest("the older copy");
  ASSERT_FALSE(older.empty());
  ASSERT_TRUE(e2e::xclipSet("the newest copy"));
  ASSERT_FALSE(waitForNewest("the newest copy").empty());
  openWindow();
  // The list fills after the window opens, so the row is waited for before its position is used.
  ASSERT_TRUE(e2e::waitUntil([&]() { return view->model()->rowOf(older) >= 0; }));

  // The older one, so what arrives is the item and not what the clipboard held.
  doubleClickOnRow(view->model()->rowOf(older));
  EXPECT_TRUE(target.waitForText("the older copy"))
      << "field holds: " << target.text().toStdString();
  // Focus must be back on the target after the paste.
  EXPECT_EQ(e2e::activeWindow(), target.window());
  EXPECT_TRUE(e2e::waitUntil([&]() {
    return std::find(controller->calls.begin(), controller->calls.end(), "hide") !=
           controller->calls.end();
  })) << "the window hides after the paste";
}

TEST_F(HistoryScreenE2e, ACopyMadeWhileTheWindowIsOpenComesToTheTop) {
  ASSERT_TRUE(e2e::xclipSet("made before opening"));
  const std::string before = waitForNewest("made before opening");
  ASSERT_FALSE(before.empty());
  openWindow();
  // Exactly one item row, the copy made before opening, must show before the second copy.
  ASSERT_TRUE(e2e::waitUntil([&]() { return itemKeys().size() == 1; }));

  ASSERT_TRUE(e2e::xclipSet("made while open"));
  const std::string made = waitForNewest("made while open");
  ASSERT_FALSE(made.empty());
  std::vector<std::string> keys;
  // keys lives outside the lambda so the failure message can report the last count seen.
  EXPECT_TRUE(e2e::waitUntil([&]() {
    keys = itemKeys();
    // Newest first: the copy made while open sits above the older one, each keyed "recent:" plus
    // its id.
    return keys == std::vector<std::string>{"recent:" + made, "recent:" + before};
  })) << "rows: "
      << keys.size();
  EXPECT_FALSE(view->showsEmptyState());
}
