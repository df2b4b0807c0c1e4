#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "corvane/app/routes/tabs_router.h"
#include "corvane/core/analytics/analytics.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"
#include "corvane/features/settings/presentation/widgets/settings_items.h"
#include "corvane/features/sidebar/presentation/widgets/sidebar.h"
#include "corvane/features/sidebar/presentation/widgets/sidebar_widgets.h"
#include "corvane/features/sidebar/presentation/widgets/storage_indicator.h"
#include "foundation/log/log.h"
#include "tests/corvane/app/app_fixture.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/support/screenshot.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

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
  test_support::saveScreenshot(app.get(), {800, 500}, "app-manage-retention-opens-history-settings");

  EXPECT_TRUE(log.matching("No route named").empty());
}

}  // namespace
}  // namespace corvane
