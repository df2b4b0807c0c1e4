#include <gtest/gtest.h>

#include <QToolButton>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/sidebar/presentation/sidebar_cubit.h"
#include "corvane/features/sidebar/presentation/widgets/sidebar.h"
#include "corvane/features/sidebar/presentation/widgets/sidebar_widgets.h"
#include "corvane/features/sidebar/presentation/widgets/storage_indicator.h"
#include "tests/corvane/features/clipboard/presentation/history_items.h"
#include "tests/corvane/features/clipboard/presentation/history_screen_fixture.h"
#include "tests/support/screenshot.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ScreenFixture = ::history_test::ScreenFixture;

struct SidebarFixture : ScreenFixture {
  std::shared_ptr<SidebarCubit> sidebar = std::make_shared<SidebarCubit>();
  std::shared_ptr<AuthCubit> authCubit = std::make_shared<AuthCubit>(auth);
  int logins = 0;
  int historySettings = 0;
  SidebarFixture() {
    applyTheme(AppTheme::dark());
    settle();
  }
  ~SidebarFixture() {
    authCubit->close();
    sidebar->close();
  }
  Sidebar::Deps sidebarDeps() {
    Sidebar::Deps d;
    d.sidebar = sidebar;
    d.clipboard = clipboard;
    d.settings = settingsCubit;
    d.auth = authCubit;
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

  rail.tapEntry(1);
  EXPECT_EQ(f.logins, 1);
  rail.tapEntry(2);
  EXPECT_EQ(f.logins, 1) << "settings need no sign-in";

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
  rail.foldButton()->click();
  f.settle();
  f.clock->advance(400ms);
  f.settle();
  EXPECT_EQ(rail.width(), Sidebar::kFoldedWidth);
  EXPECT_FALSE(f.sidebar->state());
  EXPECT_FALSE(rail.items()[0]->toolTip().isEmpty())
      << "folded entries name themselves in a tooltip";

  std::vector<ClipboardItem> items;
  for (int i = 0; i < 21; ++i) {
    auto item = history_test::item("i" + std::to_string(i), ClipboardItemType::text,
                                   "text " + std::to_string(i), i + 1);
    item.createdAt = f.clock->now().subtract(std::chrono::minutes(i + 1));
    items.push_back(item);
  }
  f.show(items);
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

}  // namespace
}  // namespace corvane
