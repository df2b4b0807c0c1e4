/*
 * Wires the real cubits the history screens use onto the fakes that HistoryFixture provides, and
 * adds fakes for sharing, the window, link metadata, accessibility and pasting. The constructor
 * installs the shared syntax highlighter, builds the cubits and settles. The destructor settles,
 * closes the five cubits, settles again and only then removes the highlighter, so tasks still
 * running finish against live objects. deps() hands the same objects to a screen and turns its
 * callbacks into the recorded values and counters that tests read. show, frame and changeSettings
 * drive the store, the frame end and the settings, each followed by settle.
 */
#pragma once

#include <QApplication>
#include <memory>

#include "corvane/core/services/share_service/share_service.h"
#include "corvane/core/services/syntax_highlighter/syntax_highlight_service.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/storage/storage_health_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"
#include "corvane/features/clipboard/presentation/pages/history_screen_deps.h"
#include "engine/frame/frame.h"
#include "tests/corvane/features/history/history_fixture.h"
#include "tests/fakes/fake_link_metadata_fetcher.h"
#include "tests/fakes/fake_window_controller.h"

namespace history_test {

using corvane::FakeWindowController;

// Each share call is stored as "kind:payload" (an image only by its byte count). When error is
// set, the call is recorded first and then fails, so a test sees both the attempt and the failure.
class FakeShare : public corvane::ShareService {
 public:
  std::vector<std::string> calls;
  std::optional<std::string> error;
  QCoro::Task<void> shareText(std::string text) override { return record("text:" + text); }
  QCoro::Task<void> shareUrl(std::string url) override { return record("url:" + url); }
  QCoro::Task<void> shareImageBytes(foundation::Bytes bytes) override {
    return record("image:" + std::to_string(bytes.size()));
  }
  QCoro::Task<void> shareFile(std::string path) override { return record("file:" + path); }

 private:
  QCoro::Task<void> record(std::string call) {
    calls.push_back(call);
    // The throw happens inside the coroutine body, so the failure reaches whoever awaits the
    // returned task rather than the caller of shareText and the other methods.
    if (error) throw foundation::Exception(*error);
    co_return;
  }
};

// The history screens' state holders over the fakes of the history tests.
struct ScreenFixture : HistoryFixture {
  std::shared_ptr<test_fakes::FakeAccessibilityRepository> accessibility =
      std::make_shared<test_fakes::FakeAccessibilityRepository>();
  std::shared_ptr<test_fakes::FakePasteToAppService> paste =
      std::make_shared<test_fakes::FakePasteToAppService>();
  std::shared_ptr<corvane::ClipboardCubit> clipboard;
  std::shared_ptr<corvane::SearchCubit> search;
  std::shared_ptr<corvane::ClipboardDetailCubit> detail;
  std::shared_ptr<corvane::SettingsCubit> settingsCubit;
  std::shared_ptr<corvane::StorageHealthCubit> storage =
      std::make_shared<corvane::StorageHealthCubit>();
  std::shared_ptr<FakeWindowController> window = std::make_shared<FakeWindowController>();
  std::shared_ptr<FakeShare> share = std::make_shared<FakeShare>();
  std::shared_ptr<platform::FakeLinkMetadataFetcher> links =
      std::make_shared<platform::FakeLinkMetadataFetcher>();
  std::shared_ptr<corvane::SyntaxHighlightService> highlighter =
      std::make_shared<corvane::SyntaxHighlightService>();
  std::vector<QUrl> opened;
  bool openAnswer = true;  // what the desktop's opener says
  std::vector<QString> written;
  std::vector<std::string> edited;
  int historySettingsOpened = 0;
  int wentBack = 0;

  ScreenFixture() {
    // The highlighter is installed on ClipboardItemCodeExtension for the fixture's whole lifetime;
    // the destructor resets it after the cubits have closed.
    corvane::ClipboardItemCodeExtension::setHighlighter(highlighter);
    clipboard = std::make_shared<corvane::ClipboardCubit>(corvane::ClipboardCubit::Collaborators{
        deviceId, auth, manager, store, outbox, cleanup, tracker, settings, clock});
    search = std::make_shared<corvane::SearchCubit>(auth, store, settings);
    detail = std::make_shared<corvane::ClipboardDetailCubit>(
        corvane::ClipboardDetailCubit::Collaborators{accessibility, manager, deviceId, outbox,
                                                     store, paste, clock});
    settingsCubit = std::make_shared<corvane::SettingsCubit>(auth, settings, clock);
    // Lets the cubits' first loads finish, so a test starts from their settled state.
    settle();
  }
  // The first settle drains pending work before the cubits close; the second lets the work started
  // by closing run out before the highlighter is removed.
  ~ScreenFixture() {
    settle();
    clipboard->close();
    search->close();
    detail->close();
    settingsCubit->close();
    storage->close();
    settle();
    // Reset so that no later fixture or test reaches this fixture's highlighter.
    corvane::ClipboardItemCodeExtension::setHighlighter(nullptr);
  }

  corvane::HistoryScreenDeps deps() {
    corvane::HistoryScreenDeps d;
    d.clipboard = clipboard;
    d.search = search;
    d.detail = detail;
    d.settings = settingsCubit;
    d.window = window;
    d.share = share;
    d.links = links;
    d.highlighter = highlighter;
    d.storage = storage;
    d.clock = clock;
    // The call goes through the static record coroutine, which keeps a raw this, so the fixture
    // must outlive any openUrl task it returns.
    d.openUrl = [this](QUrl u) { return record(this, std::move(u)); };
    d.writePlainText = [this](const QString& t) { written.push_back(t); };
    d.openEditor = [this](const corvane::ClipboardItem& i) { edited.push_back(i.id); };
    d.openHistorySettings = [this] { ++historySettingsOpened; };
    d.goBack = [this] { ++wentBack; };
    return d;
  }

  // A static function, not a capturing coroutine lambda: its parameters are copied into the
  // coroutine frame, whereas a lambda's captures live in the lambda object, which may be gone by
  // the time the task resumes.
  static QCoro::Task<bool> record(ScreenFixture* self, QUrl url) {
    self->opened.push_back(std::move(url));
    co_return self->openAnswer;
  }

  // Puts items in the store as live rows and lets every holder see them.
  void show(std::vector<corvane::ClipboardItem> items) {
    // Rows are appended, not replaced, so successive show calls accumulate; publish then tells the
    // store's subscribers.
    for (auto& i : items) store->rows.push_back(std::move(i));
    store->publish();
    settle();
  }
  // Ends the frame (post-frame reactions) and lets the tasks they started run.
  void frame() {
    settle();
    engine::Frame::instance().endFrame();
    settle();
  }
  void changeSettings(const std::function<void(corvane::UserSettings&)>& change) {
    // Starts from the settings the cubit holds, or from userSettings() when none are loaded yet.
    // The change is written to the fake settings source, so the cubit and every widget following
    // it pick it up through their usual path during settle.
    corvane::UserSettings s = settingsCubit->state().settings.value().value_or(userSettings());
    change(s);
    settings->put(s);
    settle();
  }
};

}  // namespace history_test
