#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "corvane/app/sidebar/presentation/widgets/sidebar.h"
#include "corvane/app/sidebar/presentation/widgets/sidebar_widgets.h"
#include "corvane/app/sidebar/presentation/widgets/storage_indicator.h"
#include "corvane/core/analytics/analytics.h"
#include "corvane/core/routing/tabs_router.h"
#include "corvane/core/widgets/settings_items.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"
#include "foundation/log/log.h"
#include "tests/corvane/app/app_fixture.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/support/screenshot.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using foundation::runUntilDone;

struct AppViewTest : ::testing::Test, app_test::AppFixture {
  // The settings page on screen, if the settings tab shows one.
  SettingsView* shownSettings() {
    for (SettingsView* v : app->findChildren<SettingsView*>())
      if (v->isVisibleTo(app.get())) return v;
    return nullptr;
  }
  std::vector<std::string> chain() const { return router->currentChain(); }
  void advance(foundation::Duration d) {
    clock->advance(d);
    frames();
  }
};

const std::vector<std::string> kHistorySettings{route_names::kTarvolt, route_names::kSettingsRouter,
                                                route_names::kSettings};

// Both ways to the retention settings go through the application's router to
// the home page's settings tab, opened at its history section.
TEST_F(AppViewTest, TheStorageCardAndManageRetentionOpenTheSettingsTabAtItsHistorySection) {
  foundation::CapturingLogSink log;
  show({history_test::item("a", ClipboardItemType::text, "first"),
        history_test::item("b", ClipboardItemType::text, "second")});
  start();
  ASSERT_EQ(chain(), (std::vector<std::string>{route_names::kTarvolt, route_names::kClipboard}));
  auto* rail = app->findChild<Sidebar*>();
  ASSERT_NE(rail, nullptr);

  QTest::mouseClick(rail->storage(), Qt::LeftButton);
  advance(TabsRouter::kTransition);
  advance(SettingsView::kScrollDuration);
  EXPECT_EQ(chain(), kHistorySettings);
  SettingsView* settings = shownSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->section(), "history");
  // Scrolled down until the (collapsed) history section is in view.
  auto* scroll = settings->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
  const QWidget* history = settings->sectionView("history");
  EXPECT_TRUE(scroll->viewport()->rect().contains(
      QRect(history->mapTo(scroll->viewport(), QPoint()), history->size())));
  EXPECT_TRUE(rail->items()[2]->isSelected()) << "the rail follows to Settings";
  test_support::saveScreenshot(app.get(), {800, 500}, "app-storage-card-opens-history-settings");

  // Back to the history, an item selected, and the details panel's way there.
  rail->tapEntry(0);
  advance(TabsRouter::kTransition);
  detail->setClipboardItem(history_test::item("a", ClipboardItemType::text, "first"));
  advance(1s);
  QToolButton* manage = nullptr;
  for (auto* b : app->findChildren<QToolButton*>("manageRetention"))
    if (b->isVisibleTo(app.get())) manage = b;
  ASSERT_NE(manage, nullptr);
  test_support::saveScreenshot(app.get(), {800, 500}, "app-details-manage-retention");
  manage->click();
  advance(TabsRouter::kTransition);
  advance(SettingsView::kScrollDuration);
  EXPECT_EQ(chain(), kHistorySettings);
  ASSERT_NE(shownSettings(), nullptr);
  EXPECT_EQ(shownSettings()->section(), "history");
  EXPECT_FALSE(detail->state().hasClipboardItem()) << "the selection is cleared first";
  test_support::saveScreenshot(app.get(), {800, 500},
                               "app-manage-retention-opens-history-settings");

  EXPECT_TRUE(log.matching("No route named").empty());
}

// What the app view wires after its first frame, and nothing before it.
TEST_F(AppViewTest, AfterTheFirstFrameFocusLossDeselectsACloseHidesAndEveryLinkShowsTheWindow) {
  Analytics::setService(nullptr);  // as start-up leaves it
  app = std::make_unique<App>(*router);
  Analytics::log("before_first_frame");
  EXPECT_TRUE(windowManager->listeners.empty());
  EXPECT_EQ(tray->updates, 1) << "the tray menu is rebuilt when the view is made";
  EXPECT_EQ(tray->watching, 0);
  app->resize(800, 500);
  app->show();
  frames();
  ASSERT_EQ(windowManager->listeners.size(), 1u);
  EXPECT_EQ(tray->watching, 1);
  Analytics::log("after_first_frame");
  frames();
  const auto names = analytics->names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "before_first_frame"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "after_first_frame"), 1);

  detail->setClipboardItem(history_test::item("a", ClipboardItemType::text, "first"));
  frames();
  const auto before = window->calls;
  windowManager->listeners[0]->onWindowBlur();
  frames();
  EXPECT_FALSE(detail->state().hasClipboardItem());
  EXPECT_EQ(window->calls, before) << "losing focus does nothing else";

  windowManager->listeners[0]->onWindowClose();
  frames();
  EXPECT_EQ(window->count("hide"), 1);
  EXPECT_EQ(window->count("quit"), 0) << "a close request only hides";

  deepLinks->addLink("tarvolt://auth-callback?code=abc");
  deepLinks->addLink("tarvolt://anything");
  frames();
  EXPECT_EQ(window->count("showAsOverlay"), 2) << "every link, whatever it says";
}

// Every record loaded or saved reloads the hot keys, also with the same
// shortcuts; a state that only carries the record on does not.
TEST_F(AppViewTest, EveryLoadedOrSavedRecordReloadsTheHotKeys) {
  // Each load registers the record's one shortcut afresh.
  const auto loads = [&] {
    return std::count_if(hotKeyFacility->calls.begin(), hotKeyFacility->calls.end(),
                         [](const std::string& c) { return c.rfind("register:", 0) == 0; });
  };
  // Another program holds the window's chord when the record is first loaded.
  hotKeyFacility->refuseNext = true;
  start();
  ASSERT_EQ(loads(), 1);
  EXPECT_TRUE(hotKeyFacility->registered.empty());

  // It has quit; the user saves a setting that is no shortcut.
  runUntilDone(settingsCubit->updatePreviewLinks(false));
  frames();
  EXPECT_EQ(loads(), 2);
  ASSERT_EQ(hotKeyFacility->registered.size(), 1u) << "the chord is grabbed again";
  EXPECT_EQ(hotkeys->registered().at(0).first, ShortcutAction::toggleWindow);

  // A failed save carries the record into an error state.
  settings->updateError = "disk full";
  runUntilDone(settingsCubit->updateMaxHistoryItems(2000));
  frames();
  ASSERT_TRUE(settingsCubit->state().settings.isError());
  EXPECT_EQ(loads(), 2);
  settings->updateError.reset();
  runUntilDone(settingsCubit->refreshSettings());
  frames();
  EXPECT_EQ(loads(), 2) << "a refresh that finds the same row brings no new record";

  // Another device's row arrives.
  UserSettings other = *settingsCubit->state().settings.value();
  other.theme = "light";
  other.updatedAt = clock->now().toUtc();
  settings->put(other);
  frames();
  EXPECT_EQ(loads(), 3);
}

}  // namespace
}  // namespace corvane
