/*
 * Exercises the Sidebar rail over the clipboard screen fixture, with the sidebar and auth cubits
 * added and a fake clock driving every animation. One test checks which entries ask a signed-out
 * user to sign in. Another checks that folding changes the width and the cubit state, and that the
 * storage gauge follows the history shown. The others check that the highlight tracks tab changes
 * made by a router, and that an entry's background fades between its hover and selection colours
 * and follows a theme change at once. After each advance of the clock, the tests call settle
 * before checking anything.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <QToolButton>

#include "corvane/app/routes/app_router.h"
#include "corvane/app/routes/guards/authentication_guard.h"
#include "corvane/core/routing/tabs_router.h"

#include "corvane/app/sidebar/presentation/sidebar_cubit.h"
#include "corvane/app/sidebar/presentation/widgets/sidebar.h"
#include "corvane/app/sidebar/presentation/widgets/sidebar_widgets.h"
#include "corvane/app/sidebar/presentation/widgets/storage_indicator.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "foundation/async/event_loop.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/corvane/features/clipboard/presentation/history_screen_fixture.h"
#include "tests/support/screenshot.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ScreenFixture = ::history_test::ScreenFixture;

// Adds the sidebar and auth cubits to ScreenFixture, and counts calls of the two navigation
// callbacks so a test can tell which taps asked for sign-in or for the history settings.
struct SidebarFixture : ScreenFixture {
  std::shared_ptr<SidebarCubit> sidebar = std::make_shared<SidebarCubit>();
  std::shared_ptr<AuthCubit> authCubit = std::make_shared<AuthCubit>(auth);
  int logins = 0;
  int historySettings = 0;
  SidebarFixture() {
    // Starts every test in the dark theme, so the colours compared later come from a known theme.
    applyTheme(AppTheme::dark());
    settle();
  }
  ~SidebarFixture() {
    // Closes the two cubits this fixture created. The rails in the tests are declared after the
    // fixture, so they are destroyed first.
    authCubit->close();
    sidebar->close();
  }
  // The deps leave tabs unset, so the rail has no tab router to follow, and the first entry stays
  // selected.
  Sidebar::Deps sidebarDeps() {
    Sidebar::Deps d;
    d.sidebar = sidebar;
    d.clipboard = clipboard;
    d.settings = settingsCubit;
    d.auth = authCubit;
    // Both callbacks capture this, so the fixture must outlive any rail built from these deps.
    d.pushLogin = [this] { ++logins; };
    d.openHistorySettings = [this] { ++historySettings; };
    d.clock = clock;
    return d;
  }
};

TEST(Sidebar, EntriesAskASignedOutUserToSignInForTheAccount) {
  SidebarFixture f;
  Sidebar rail(f.sidebarDeps());
  QStringList labels;
  for (auto* item : rail.items()) labels << item->label();
  EXPECT_EQ(labels, (QStringList{"Clipboard", "Account", "Settings"}));
  EXPECT_TRUE(rail.items()[0]->isSelected()) << "no tab router: the first tab";

  // While signed out, tapping the Account entry (index 1) calls pushLogin once. Tapping Settings
  // (index 2) leaves the count at 1.
  rail.tapEntry(1);
  EXPECT_EQ(f.logins, 1);
  rail.tapEntry(2);
  EXPECT_EQ(f.logins, 1) << "settings need no sign-in";

  // The user is set on the fixture's auth source. Once settle has run, authCubit reports
  // authenticated, and tapping Account no longer calls pushLogin.
  User u;
  u.id = "user-1";
  u.email = "user-1@example.com";
  f.auth->setUser(u);
  f.settle();
  ASSERT_TRUE(f.authCubit->state().isAuthenticated());
  rail.tapEntry(1);
  EXPECT_EQ(f.logins, 1);
}

TEST(Sidebar, FoldsAndTheGaugeFollowsTheHistory) {
  SidebarFixture f;
  Sidebar rail(f.sidebarDeps());
  EXPECT_EQ(rail.width(), Sidebar::kExpandedWidth);
  // The fold click starts an animation on the fake clock. Advancing 400 ms lets it finish, after
  // which the width equals kFoldedWidth and the sidebar cubit's state is false.
  rail.foldButton()->click();
  f.settle();
  f.clock->advance(400ms);
  f.settle();
  EXPECT_EQ(rail.width(), Sidebar::kFoldedWidth);
  EXPECT_FALSE(f.sidebar->state());
  EXPECT_FALSE(rail.items()[0]->toolTip().isEmpty())
      << "folded entries name themselves in a tooltip";

  // Builds 21 text items, created 1 to 21 minutes ago. The gauge must then read "21/30 items", and
  // that ratio must map to the gradient look.
  std::vector<ClipboardItem> items;
  for (int i = 0; i < 21; ++i) {
    auto item = history_test::item("i" + std::to_string(i), ClipboardItemType::text,
                                   "text " + std::to_string(i), i + 1);
    item.createdAt = f.clock->now().subtract(std::chrono::minutes(i + 1));
    items.push_back(item);
  }
  f.show(items);
  // The folded rail is captured first, then unfolded with the same click-and-advance sequence and
  // captured again at the expanded width.
  rail.resize(Sidebar::kFoldedWidth, 640);
  test_support::saveScreenshot(&rail, {Sidebar::kFoldedWidth, 640}, "sidebar-folded-dark");
  rail.foldButton()->click();
  f.settle();
  f.clock->advance(400ms);
  f.settle();
  test_support::saveScreenshot(&rail, {Sidebar::kExpandedWidth, 640}, "sidebar-dark");
  EXPECT_EQ(rail.storage()->countText(), "21/30 items");
  EXPECT_EQ(StorageIndicator::lookOf(rail.storage()->ratio()), StorageIndicator::Look::gradient);
}

// The highlight follows the shown tab whoever switched it: here the router, as a deep
// link or the tray does.
TEST(Sidebar, TheHighlightFollowsATabChangedElsewhere) {
  SidebarFixture f;
  // The router's shared state uses the fixture's clock, so tab transitions advance only when the
  // test moves the clock.
  auto shared = std::make_shared<RouterShared>();
  shared->clock = f.clock;
  auto router = std::make_unique<AppRouter>(
      std::make_shared<AuthenticationGuard>([]() -> QCoro::Task<bool> { co_return true; }), shared);
  Sidebar* rail = nullptr;
  // The page builder puts the rail beside the child tabs' view and hands it ctx.childTabs. The raw
  // rail pointer stays valid because the page owns the rail and the router keeps the page.
  router->setPage(route_names::kTarvolt, [&](const RouteContext& ctx) -> QWidget* {
    auto* page = new QWidget();
    auto* row = new QHBoxLayout(page);
    Sidebar::Deps d = f.sidebarDeps();
    d.tabs = ctx.childTabs;
    rail = new Sidebar(d, page);
    row->addWidget(rail);
    row->addWidget(ctx.childTabs->view(), 1);
    return page;
  });
  // Navigating to "/" builds the page, so rail is set from here on.
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/")));
  ASSERT_NE(rail, nullptr);
  const auto selected = [&] {
    std::vector<bool> out;
    for (auto* item : rail->items()) out.push_back(item->isSelected());
    return out;
  };
  EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/settings")));
  // Each navigation is followed by one kTransition of clock time and a settle, so the tab switch
  // has completed before the highlight is read. Settings is the third entry and Account the
  // second.
  f.clock->advance(TabsRouter::kTransition);
  f.settle();
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/account")));
  f.clock->advance(TabsRouter::kTransition);
  f.settle();
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
}

TEST(Sidebar, AnEntrysBackgroundMovesToItsHoverAndSelectionColours) {
  SidebarFixture f;
  Sidebar rail(f.sidebarDeps());
  rail.resize(Sidebar::kExpandedWidth, 640);
  rail.show();
  f.settle();
  SidebarItem* item = rail.items()[2];
  ASSERT_FALSE(item->isSelected());
  // An entry that is neither selected nor hovered has a fully transparent background.
  EXPECT_EQ(item->background().alpha(), 0);

  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(item, &enter);
  // The target is read right after the Enter event, so it holds the hover colour.
  const QColor hovered = item->targetBackground();
  ASSERT_GT(hovered.alpha(), 0);
  // After 128 ms the alpha lies strictly between 0 and the hover alpha, while the RGB already
  // matches: only the alpha is animated.
  f.clock->advance(128ms);
  f.settle();
  EXPECT_GT(item->background().alpha(), 0);
  EXPECT_LT(item->background().alpha(), hovered.alpha()) << "half way after half the time";
  EXPECT_EQ(item->background().rgb(), hovered.rgb()) << "only the alpha fades in";
  // The remaining 128 ms plus one tick finishes the fade, leaving the background exactly at the
  // hover colour.
  f.clock->advance(128ms + ClockAnimation::kTick);
  f.settle();
  EXPECT_EQ(item->background(), hovered);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(item, &leave);
  // On Leave, the alpha fades back to 0 within kHoverDuration plus one tick.
  f.clock->advance(SidebarItem::kHoverDuration + ClockAnimation::kTick);
  f.settle();
  EXPECT_EQ(item->background().alpha(), 0);

  // Once the entry is selected, its background settles on the target, whose RGB is the theme's
  // primary colour.
  item->setSelected(true);
  f.clock->advance(SidebarItem::kHoverDuration + ClockAnimation::kTick);
  f.settle();
  EXPECT_EQ(item->background(), item->targetBackground());
  EXPECT_EQ(item->background().rgb(), currentTheme().colors.primary.rgb());

  // Labels are medium body text, 14 px, semi-bold when selected.
  EXPECT_EQ(item->labelFont().pixelSize(), 14);
  EXPECT_EQ(item->labelFont().weight(), QFont::DemiBold);
  EXPECT_EQ(rail.items()[1]->labelFont().weight(), QFont::Normal);

  // A new theme applies at once.
  SidebarItem* other = rail.items()[1];
  QApplication::sendEvent(other, &enter);
  f.clock->advance(SidebarItem::kHoverDuration + ClockAnimation::kTick);
  f.settle();
  applyTheme(AppTheme::light());
  f.settle();
  EXPECT_EQ(other->background().rgb(), AppTheme::light().colors.onSurface.rgb());
  EXPECT_EQ(other->background(), other->targetBackground());
  // Restores the dark theme, because applyTheme changes the theme that currentTheme returns to the
  // rest of the process.
  applyTheme(AppTheme::dark());
  f.settle();
}

}  // namespace
}  // namespace corvane
