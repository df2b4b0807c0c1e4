/*
 * Drives TrayManagerServiceImpl against fake window, tray and clock objects, plus a TrayHistory
 * and a TrayApplication whose callbacks are lambdas over the fixture's fields. Each callback that
 * acts appends a short string to actions, so a test can compare everything its clicks reached
 * against one list. The fake tray records the icon, the last menu set, the pop-ups and the clicks.
 * The service works through coroutines and posted events, so every step that starts work is
 * followed by settle() or runUntilDone before anything is checked. The tests cover the menu's
 * layout and labels, history previews, where a history entry pastes, the frontmost-app time limit
 * and failed rebuilds.
 */
#include "corvane/app/tray_manager/tray_manager_service_impl.h"

#include <gtest/gtest.h>

#include "foundation/async/completion.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "foundation/stream/stream_controller.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_tray_facility.h"
#include "tests/fakes/fake_window_controller.h"

namespace corvane {
namespace {

using foundation::runUntilDone;
using platform::TrayMenuItem;
using platform::TrayMenuItemType;

// Builds a history item whose id is "id-" plus its content, so two items with the same content
// share an id; the file path stays empty unless it is given.
ClipboardItem item(ClipboardItemType type, std::string content = "",
                   std::optional<std::string> filePath = std::nullopt) {
  ClipboardItem i;
  i.type = type;
  i.content = std::move(content);
  i.filePath = std::move(filePath);
  i.id = "id-" + i.content;
  return i;
}

// Settings for an anonymous user with the given shortcut map; incognito decides whether the tray
// shows a running private session.
UserSettings settingsWith(std::map<std::string, std::string> shortcuts, bool incognito = false) {
  UserSettings s;
  s.userId = "anonymous";
  s.shortcuts = std::move(shortcuts);
  s.incognitoMode = incognito;
  return s;
}

// Runs five rounds of pending Qt events so that coroutine steps and callbacks posted by the
// service can finish before a test looks at the fakes.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class TrayTest : public ::testing::Test {
 protected:
  // Every hook reads the fixture's fields when it is called, so a test can change items, settings,
  // inFront or navigatorMounted after the service exists, and the next build or click sees the new
  // value.
  void SetUp() override {
    history.items = [this]() -> std::optional<ItemSlice> {
      // Leaving items unset makes the history slice absent, which is how a test makes a menu build
      // fail.
      if (!items) return std::nullopt;
      return ItemSlice::of(*items);
    };
    history.copyToClipboard = [this](ClipboardItem i) -> QCoro::Task<void> {
      actions.push_back("copy " + i.content);
      co_return;
    };
    history.pasteToApp = [this](std::string app, ClipboardItem i) -> QCoro::Task<void> {
      actions.push_back("paste " + i.content + " to " + app);
      co_return;
    };
    history.clearHistory = [this]() -> QCoro::Task<void> {
      actions.push_back("clear");
      // Emptying the list lets the rebuild that follows a clear show the empty-history entry.
      items = std::vector<ClipboardItem>{};
      co_return;
    };
    // Each int added to historyChanges calls the service's change callback; the error callback is
    // ignored.
    history.watch = [this](std::function<void()> onChange,
                           std::function<void(std::exception_ptr)>) {
      return historyChanges.stream().listen([onChange](const int&) { onChange(); });
    };
    app.settings = [this] { return settings; };
    app.startPrivateSession = [this](std::optional<int> minutes) -> QCoro::Task<void> {
      actions.push_back("private " + (minutes ? std::to_string(*minutes) : "until disabled"));
      co_return;
    };
    app.stopPrivateSession = [this]() -> QCoro::Task<void> {
      actions.push_back("resume");
      co_return;
    };
    app.navigatorMounted = [this] { return navigatorMounted; };
    app.openSettings = [this](std::string section) -> QCoro::Task<void> {
      actions.push_back("settings " + section);
      co_return;
    };
    app.requestFeedback = [this] { actions.push_back("feedback"); };
    app.checkForUpdates = [this]() -> QCoro::Task<void> {
      actions.push_back("updates");
      co_return;
    };
    app.closeStateStore = [this]() -> QCoro::Task<void> {
      actions.push_back("close store");
      co_return;
    };
    app.frontmostApp = [this]() -> QCoro::Task<std::optional<SourceApp>> {
      // With lateFrontmost set, the query waits until the test completes it, which lets a test
      // hold the answer past the service's time limit.
      if (lateFrontmost) {
        auto answer = co_await *lateFrontmost;
        co_return answer;
      }
      co_return inFront;
    };
    app.ownWindowActive = [this] { return ownWindowActive; };
  }

  std::unique_ptr<TrayManagerServiceImpl> make() {
    // Settling here lets the build started by the constructor finish, so tray->menu already holds
    // the first menu.
    auto service = std::make_unique<TrayManagerServiceImpl>(window, tray, history, app, clock);
    settle();
    return service;
  }
  // A press on the icon: the menu pops up once it names its target.
  void openMenu(TrayManagerServiceImpl& service) {
    const int before = tray->popUps;
    service.onTrayIconMouseDown();
    settle();
    // Compares with the count taken before the press, so the helper works however many menus a
    // test has already opened.
    ASSERT_EQ(tray->popUps, before + 1);
  }

  // Flattens a menu to its labels, writing "-" for each separator, so that a layout compares as
  // one list of strings.
  std::vector<std::string> labels(const std::vector<TrayMenuItem>& entries) const {
    std::vector<std::string> out;
    for (const auto& e : entries)
      out.push_back(e.type == TrayMenuItemType::separator ? "-" : e.label);
    return out;
  }

  std::shared_ptr<FakeWindowController> window = std::make_shared<FakeWindowController>();
  std::shared_ptr<platform::FakeTrayFacility> tray = std::make_shared<platform::FakeTrayFacility>();
  TrayHistory history;
  TrayApplication app;
  // Starts as an empty list rather than unset, so the first build succeeds and shows the disabled
  // empty-history entry.
  std::optional<std::vector<ClipboardItem>> items = std::vector<ClipboardItem>{};
  // Left unset, the show/hide label falls back to the built-in shortcut text, as the first test
  // shows.
  std::optional<UserSettings> settings;
  bool navigatorMounted = false;
  std::vector<std::string> actions;
  foundation::StreamController<int> historyChanges;
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::optional<SourceApp> inFront;  // what the frontmost query answers
  // Set only by the timeout test; while it is null, the frontmost query answers inFront at once.
  std::shared_ptr<foundation::PostedCompletion<std::optional<SourceApp>>> lateFrontmost;
  bool ownWindowActive = false;
};

// The sixteen entries are ten labelled ones and six separators; with no settings, the show/hide
// label carries the built-in shortcut text.
TEST_F(TrayTest, TheFirstMenuHasTheIconTheSixteenEntriesAndTheBuiltInTexts) {
  auto service = make();
  EXPECT_EQ(tray->icon, "assets/icons/icon_white.png");
  EXPECT_EQ(labels(tray->menu.items),
            (std::vector<std::string>{
                "Show/Hide Window => Cmd + Shift + L", "-", "Start Private Session", "-",
                "Copy Last Item", "Clipboard History", "Clear Clipboard History", "-", "Settings",
                "Send Feedback", "-", "Check for Updates", "-", "About", "-", "Quit"}));
  // Found by key rather than among the top-level labels, so it sits inside a submenu.
  const TrayMenuItem* empty = tray->find("empty_history");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->label, "No clipboard history");
  EXPECT_TRUE(empty->disabled);
  EXPECT_EQ(labels(tray->find("private_session")->submenu),
            (std::vector<std::string>{"15 Minutes", "1 Hour", "Until Disabled"}));
}

TEST_F(TrayTest, TheMenuFollowsTheSettingsShortcutAndPrivateSession) {
  // A mounted navigator changes the capitalisation of the copy-last-item label, and incognito
  // turns the private-session entry into a single Resume Tracking choice.
  navigatorMounted = true;
  settings = settingsWith({{"toggle_incognito", "Cmd + Shift + I"}}, true);
  auto service = make();
  // Settings exist but hold no toggle_window shortcut, so nothing follows the arrow, unlike the
  // built-in text used when settings are absent.
  EXPECT_EQ(tray->find("show_hide")->label, "Show/Hide Window => ");
  EXPECT_EQ(tray->find("copy_last_item")->label, "Copy last item");
  const TrayMenuItem* session = tray->find("private_session");
  EXPECT_EQ(session->label, "Resume Tracking");
  EXPECT_EQ(labels(session->submenu), (std::vector<std::string>{"Resume Tracking"}));

  // updateTrayMenu reads the settings again, so the new toggle_window shortcut reaches the label
  // without a new service.
  settings = settingsWith({{"toggle_window", "Cmd + Alt + V"}});
  runUntilDone(service->updateTrayMenu());
  EXPECT_EQ(tray->find("show_hide")->label, "Show/Hide Window => Cmd + Alt + V");
}

// Of twenty items only the first eight become entries, with a separator between each pair: 8 + 7 =
// 15 entries, so the last is index 14 with key clipboard_item_7.
TEST_F(TrayTest, HistoryEntriesAreTheFirstEightWithSeparatorsAndPreviews) {
  std::vector<ClipboardItem> list;
  for (int i = 0; i < 20; ++i)
    list.push_back(item(ClipboardItemType::text, "item " + std::to_string(i)));
  items = list;
  auto service = make();
  const auto& entries = tray->find("clipboard_history")->submenu;
  ASSERT_EQ(entries.size(), 15u);
  EXPECT_EQ(entries[0].key, "clipboard_item_0");
  EXPECT_EQ(entries[14].key, "clipboard_item_7");
  EXPECT_EQ(entries[14].label, "item 7");
  EXPECT_EQ(entries[0].toolTip, TrayManagerServiceImpl::kCopyToolTip) << "no target yet";

  struct Case {
    ClipboardItem item;
    QString preview;
  };
  // Fifty units is the longest text kept whole; at fifty-one the preview becomes the first 47
  // units plus "...", fifty units in all.
  const QString fifty(50, 'a');
  const Case cases[] = {
      {item(ClipboardItemType::text, fifty.toStdString()), fifty},
      {item(ClipboardItemType::text, std::string(51, 'b')), QString(47, 'b') + "..."},
      {item(ClipboardItemType::url, "https://example.org"),
       QString::fromUtf8("🔗 https://example.org")},
      // The symbol counts two units: 47 = 2 + space + 44 letters.
      {item(ClipboardItemType::url, std::string(60, 'c')),
       QString::fromUtf8("🔗 ") + QString(44, 'c') + "..."},
      {item(ClipboardItemType::file), QString::fromUtf8("📁 File: Unknown")},
      {item(ClipboardItemType::file, "", "/tmp/a.txt"), QString::fromUtf8("📁 File: /tmp/a.txt")},
      {item(ClipboardItemType::image), QString::fromUtf8("📷 Image")},
      {item(ClipboardItemType::html, "<b>"), QString::fromUtf8("📄 HTML Content")},
      {item(ClipboardItemType::unknown), "Unknown type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preview.toStdString());
    EXPECT_EQ(TrayManagerServiceImpl::itemPreview(c.item), c.preview);
  }
}

// The preview reads only a prefix of long texts; it must equal the cut of the whole text.
TEST_F(TrayTest, PreviewsOfLongTextsEqualTheCutOfTheWholeText) {
  // The expected value applies the length rule to the whole decoded text: up to 50 UTF-16 units it
  // is unchanged, otherwise it is the first 47 units plus "...". Every text below must give that
  // same result, whatever prefix the preview actually reads.
  const auto whole = [](const QString& text) {
    return text.size() <= 50 ? text : text.left(47) + "...";
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const std::string euro = "\xE2\x82\xAC";
  const auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  std::vector<std::string> texts = {
      "",
      "short",
      std::string(203, 'a'),
      std::string(204, 'a'),
      std::string(205, 'a'),
      std::string(5000, 'a'),
      times(emoji, 25),
      times(emoji, 26),
      times(emoji, 51),
      times(emoji, 52),
      times(emoji, 2000),
      times(euro, 68),
      times(euro, 69),
      times(euro, 1000),
      "a" + times(emoji, 60),
      "ab" + times(euro, 100),
      std::string(23, 'x') + times(emoji, 200),  // a pair across the 47th unit
      std::string(46, 'x') + times("\xC3\xA9", 300),
      std::string(150, 'a') + "\xE2\x82" + std::string(100, 'b'),  // broken sequences
      std::string(202, 'a') + "\xE2\x82",
      std::string(300, '\x80'),
      times("\xF0\x9F\x98", 100),
      std::string(201, 'a') + "\xF0\x9F\x98\x80\xF0",
  };
  // Each text is checked in all three prefixed forms, because the url and file prefixes use up
  // part of the 50 units before the text starts.
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(TrayManagerServiceImpl::itemPreview(item(ClipboardItemType::text, text)),
              whole(QString::fromStdString(text)));
    EXPECT_EQ(TrayManagerServiceImpl::itemPreview(item(ClipboardItemType::url, text)),
              whole(QString::fromUtf8("🔗 ") + QString::fromStdString(text)));
    EXPECT_EQ(TrayManagerServiceImpl::itemPreview(item(ClipboardItemType::file, "", text)),
              whole(QString::fromUtf8("📁 File: ") + QString::fromStdString(text)));
  }
}

// The entries paste into the window that was in front when the menu opened, which the tooltip
// names; with our own window in front, into the one it was shown over; with none, they copy.
TEST_F(TrayTest, AHistoryEntryPastesIntoTheWindowInFrontWhenTheMenuOpened) {
  items = std::vector<ClipboardItem>{item(ClipboardItemType::text, "hello")};
  const SourceApp editor{"org.example.editor", "Editor", std::nullopt};
  const SourceApp files{"org.example.files", "Files", std::nullopt};
  const SourceApp ours{"tarvolt", "Tarvolt", std::nullopt};
  const struct {
    const char* name;
    bool windowShown;  // and in front: the user is in our window
    std::optional<SourceApp> inFront;
    std::string toolTip;
    std::string action;
  } cases[] = {
      // The window was last shown over Files; it is hidden now and the user is in Editor.
      {"hidden", false, editor, "Paste to Editor", "paste hello to org.example.editor"},
      {"shown", true, ours, "Paste to Files", "paste hello to org.example.files"},
      {"nothing in front", false, std::nullopt, TrayManagerServiceImpl::kCopyToolTip, "copy hello"},
      {"a window without id", false, SourceApp{" ", "Desktop", std::nullopt},
       TrayManagerServiceImpl::kCopyToolTip, "copy hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    actions.clear();
    // The window controller's frontmost is the app the window was last shown over; it becomes the
    // target only when our own window is active.
    window->frontmost = files;
    ownWindowActive = c.windowShown;
    inFront = c.inFront;
    // A new service for each case, so no target from the previous case's menu carries over.
    auto service = make();
    openMenu(*service);
    // The tooltip names the target fixed at the press; an id of a single space counts as no
    // target, just like having nothing in front.
    EXPECT_EQ(tray->find("clipboard_item_0")->toolTip, c.toolTip);
    // What comes to the front later does not move the target of the open menu.
    inFront = files;
    tray->click("clipboard_item_0");
    settle();
    EXPECT_EQ(actions, std::vector<std::string>{c.action});
  }
}

TEST_F(TrayTest, AFrontmostQueryThatDoesNotAnswerInTimeStillOpensTheMenu) {
  items = std::vector<ClipboardItem>{item(ClipboardItemType::text, "hello")};
  // The query now waits on a completion the test holds, so the press cannot pop up the menu until
  // kFrontmostAppLimit has passed on the fake clock.
  lateFrontmost = std::make_shared<foundation::PostedCompletion<std::optional<SourceApp>>>();
  auto service = make();
  service->onTrayIconMouseDown();
  settle();
  EXPECT_EQ(tray->popUps, 0);
  // Advancing the fake clock by exactly the limit is enough for the service to give up on the
  // query and open the menu with no target.
  clock->advance(TrayManagerServiceImpl::kFrontmostAppLimit);
  settle();
  EXPECT_EQ(tray->popUps, 1);
  EXPECT_EQ(tray->find("clipboard_item_0")->toolTip, TrayManagerServiceImpl::kCopyToolTip);
  lateFrontmost->complete(SourceApp{"org.example.editor", "Editor", std::nullopt});
  settle();
  tray->click("clipboard_item_0");
  settle();
  EXPECT_EQ(actions, std::vector<std::string>{"copy hello"}) << "a late answer is dropped";
}

TEST_F(TrayTest, MenuActionsReachTheirTargets) {
  auto service = make();
  // Clicked before any item exists: copy_last_item does nothing, so no action appears ahead of the
  // private-session entries.
  tray->click("copy_last_item");  // empty history: nothing
  items = std::vector<ClipboardItem>{item(ClipboardItemType::text, "newest"),
                                     item(ClipboardItemType::text, "older")};
  // The three private-session choices start sessions of 15 minutes, 60 minutes and no limit;
  // copy_last_item copies the first, newest item; and about opens the settings at its about
  // section even though no navigator is mounted.
  for (const char* key : {"show_hide", "private_session_15min", "private_session_1hour",
                          "private_session_until_disabled", "copy_last_item", "clear_history",
                          "send_feedback", "check_updates", "about"}) {
    tray->click(key);
    settle();
  }
  EXPECT_EQ(actions, (std::vector<std::string>{"private 15", "private 60", "private until disabled",
                                               "copy newest", "clear", "feedback", "updates",
                                               "settings about"}));
  // Window calls are recorded apart from actions, so out of all nine clicks this list holds only
  // the toggle and the two overlay showings.
  EXPECT_EQ(window->calls, (std::vector<std::string>{"toggle", "showAsOverlay", "showAsOverlay"}));
  // Clearing rebuilt the menu from the emptied history.
  EXPECT_TRUE(tray->find("empty_history"));
}

// Before the navigator is mounted, a settings click shows the window but opens no section; once it
// is mounted, the click opens the usage section.
TEST_F(TrayTest, SettingsBeforeTheNavigatorOnlyShowsTheWindow) {
  auto service = make();
  tray->click("settings");
  settle();
  EXPECT_TRUE(actions.empty());
  navigatorMounted = true;
  tray->click("settings");
  settle();
  EXPECT_EQ(actions, (std::vector<std::string>{"settings usage"}));
  EXPECT_EQ(window->calls, (std::vector<std::string>{"showAsOverlay", "showAsOverlay"}));
}

TEST_F(TrayTest, QuitClosesTheStoreThenQuitsTheWindow) {
  auto service = make();
  tray->click("quit");
  settle();
  // Closing the store is an app action and quitting is a window call, so each is checked in its
  // own list.
  EXPECT_EQ(actions, (std::vector<std::string>{"close store"}));
  EXPECT_EQ(window->calls, (std::vector<std::string>{"quit"}));
}

TEST_F(TrayTest, AFailedBuildKeepsTheMenuAndWatchingRebuilds) {
  foundation::CapturingLogSink log;
  auto service = make();
  const int before = tray->menusSet;
  // Unset items make the history hook answer nothing, so this build fails: the tray keeps its
  // previous menu (menusSet is unchanged) and the error is logged.
  items.reset();
  runUntilDone(service->updateTrayMenu());
  EXPECT_EQ(tray->menusSet, before);
  EXPECT_TRUE(log.contains("Error updating tray menu"));

  items = std::vector<ClipboardItem>{item(ClipboardItemType::text, "fresh")};
  // Watching subscribes through history.watch; one event on historyChanges starts a rebuild that
  // picks up the restored items.
  service->startWatchingClipboard();
  historyChanges.add(1);
  settle();
  EXPECT_EQ(tray->find("clipboard_item_0")->label, "fresh");
}

TEST_F(TrayTest, PressesOnTheIconOpenTheMenu) {
  auto service = make();
  service->onTrayIconMouseDown();
  service->onTrayIconRightMouseDown();
  service->onTrayIconMouseUp();
  // Settling only once, after all three calls, counts together every pop-up they schedule; two are
  // expected.
  settle();
  EXPECT_EQ(tray->popUps, 2);
}

}  // namespace
}  // namespace corvane
