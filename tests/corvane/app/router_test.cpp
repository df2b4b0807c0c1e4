/*
 * Exercises AppRouter on the application's route tree. The RouterTest fixture builds each named
 * page as a label, counts the pages each route built, and records settings sections and edited
 * item ids as pages are made. The authentication guard's two callbacks read the fixture's signedIn
 * and signInInBuild flags at call time, so each test sets them before navigating. A navigation the
 * guard refuses returns false and lands on the login path. Further tests cover the guard built
 * from the global locator, the route argument types and the analytics observer, and a fake clock
 * shared through RouterShared steps the tab slide.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "corvane/app/routes/app_router.h"
#include "corvane/app/routes/clipboard_edit_route.h"
#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/navigator_analytics_observer.h"
#include "corvane/core/routing/route_match.h"
#include "corvane/core/routing/tabs_router.h"
#include "corvane/core/widgets/transition_overlay.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "foundation/async/event_loop.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/di/service_locator.h"
#include "sdk/backend/backend_client.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/recording_analytics.h"

namespace corvane {
namespace {

using foundation::runUntilDone;

using test_fakes::RecordingAnalytics;

// A router on the application's tree, with a switchable sign-in (and whether the build has
// one) and a count of the pages each route built.
class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RouterShared carries the fake clock into the router; the tab transition test advances it by
    // hand.
    auto shared = std::make_shared<RouterShared>();
    shared->clock = clock;
    // The guard takes an asynchronous sign-in check that also counts how often it was asked, and a
    // synchronous check for whether the build has sign-in at all.
    router = std::make_unique<AppRouter>(std::make_shared<AuthenticationGuard>(
                                             [this]() -> QCoro::Task<bool> {
                                               ++checks;
                                               co_return signedIn;
                                             },
                                             [this] { return signInInBuild; }),
                                         shared);
    for (const char* name :
         {route_names::kLogin, route_names::kTarvolt, route_names::kClipboard,
          route_names::kSnippets, route_names::kAccount, route_names::kSettingsRouter,
          route_names::kSettings, route_names::kIgnoredApps, route_names::kClipboardEdit}) {
      // Every listed route gets the same factory, and built[name] counts its calls, so a route the
      // guard refuses keeps a count of zero.
      router->setPage(name, [this, name](const RouteContext& ctx) -> QWidget* {
        ++built[name];
        auto* page = new QLabel(QString::fromStdString(ctx.route.name));
        // Settings pages record the section their route resolved to, in build order, for the
        // section test.
        if (ctx.route.name == route_names::kSettings) {
          sections.push_back(settingsSectionOf(ctx.route));
        }
        // argsAs gives null unless the route carries edit arguments, so only the edit page records
        // an item id.
        if (const auto* a = ctx.route.argsAs<ClipboardEditRouteArgs>()) {
          editedIds.push_back(a->clipboardItem.id);
        }
        // A route with a nested stack or tabs must show its child navigator's view, so the
        // placeholder label is swapped for a holder widget laid out around that view.
        if (ctx.childStack || ctx.childTabs) {
          auto* holder = new QWidget();
          auto* layout = new QVBoxLayout(holder);
          layout->addWidget(ctx.childStack ? static_cast<QWidget*>(ctx.childStack->view())
                                           : ctx.childTabs->view());
          // The label was made without a parent and is no longer used, so it is deleted here.
          delete page;
          return holder;
        }
        return page;
      });
    }
  }
  // Tests that install a recording analytics service would otherwise leave it set for the tests
  // that follow.
  void TearDown() override { Analytics::setService(nullptr); }

  // Returns the nested tabs of the first stack entry that has them; throwing makes a test fail
  // loudly when no tabbed page is on the stack.
  TabsRouter& tabs() {
    for (auto& e : router->entries()) {
      if (e.childTabs) return *e.childTabs;
    }
    throw std::runtime_error("no tabs shown");
  }

  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  bool signedIn = false;
  bool signInInBuild = true;
  int checks = 0;
  std::map<std::string, int> built;
  std::vector<std::string> sections;
  std::vector<std::string> editedIds;
  std::unique_ptr<AppRouter> router;
};

TEST_F(RouterTest, ASignedOutUserIsSentToLoginAndTheGuardedPageIsNeverBuilt) {
  ASSERT_TRUE(runUntilDone(router->navigatePath("/")));
  // Each refused path is followed by a return to the root, so the next path is tried from the home
  // page and not from login.
  for (const char* path : {"/account", "/snippets", "/settings/ignored-apps"}) {
    SCOPED_TRACE(path);
    const bool shown = runUntilDone(router->navigatePath(path));
    EXPECT_FALSE(shown);
    EXPECT_EQ(router->currentPath(), "/login");
    runUntilDone(router->navigatePath("/"));
  }
  EXPECT_EQ(built[route_names::kAccount], 0);
  EXPECT_EQ(built[route_names::kSnippets], 0);
  EXPECT_EQ(built[route_names::kIgnoredApps], 0);

  // Switching to the account tab is guarded too, and the shown tab stays.
  EXPECT_FALSE(runUntilDone(tabs().setActiveIndex(1)));
  EXPECT_EQ(router->currentPath(), "/login");
  // Popping the login page shows the tabs again, where the first tab must still be active.
  router->pop();
  EXPECT_EQ(tabs().activeIndex(), 0);
}

TEST_F(RouterTest, ASignedInUserReachesTheGuardedPages) {
  signedIn = true;
  EXPECT_TRUE(runUntilDone(router->navigatePath("/account")));
  EXPECT_EQ(router->currentPath(), "/account");
  EXPECT_EQ(built[route_names::kAccount], 1);
  EXPECT_TRUE(runUntilDone(router->navigatePath("/settings/ignored-apps")));
  EXPECT_EQ(router->currentChain(),
            (std::vector<std::string>{"TarvoltRoute", "SettingsRouterRoute", "IgnoredAppsRoute"}));
  // The guard callback ran at least once, which shows these pages were guarded and not simply
  // open.
  EXPECT_LT(0, checks);
}

// A build without sign-in keeps its users signed out for good: the ignored applications open to
// them (else an application they stop tracking could never be tracked again), the account's
// pages still do not.
TEST_F(RouterTest, WithoutSignInInTheBuildOnlyTheIgnoredAppsOpenToASignedOutUser) {
  struct Case {
    bool signInInBuild;
    const char* path;
    bool shown;
  };
  // Only the build flag changes between cases: with sign-in in the build the ignored apps page is
  // refused like the account and snippets pages, and without it only that page opens.
  const Case cases[] = {
      {true, "/settings/ignored-apps", false},
      {false, "/settings/ignored-apps", true},
      {false, "/account", false},
      {false, "/snippets", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.signInInBuild ? " with sign-in" : " without sign-in"));
    signInInBuild = c.signInInBuild;
    // Counts are cleared per case, so the zero sum below refers to this case's navigation alone.
    built.clear();
    ASSERT_TRUE(runUntilDone(router->navigatePath("/")));
    EXPECT_EQ(runUntilDone(router->navigatePath(c.path)), c.shown);
    if (c.shown) {
      EXPECT_EQ(
          router->currentChain(),
          (std::vector<std::string>{"TarvoltRoute", "SettingsRouterRoute", "IgnoredAppsRoute"}));
      EXPECT_EQ(built[route_names::kIgnoredApps], 1);
    } else {
      EXPECT_EQ(router->currentPath(), "/login");
      EXPECT_EQ(built[route_names::kIgnoredApps] + built[route_names::kAccount] +
                    built[route_names::kSnippets],
                0);
    }
  }
}

// The application's guard asks the sign-in state holder: a user the repository
// knows but the holder has not confirmed is not signed in yet, and the other way round. Whether
// the build has a sign-in is whether the backend client is on.
TEST(AuthenticationGuard, TheApplicationsGuardAsksTheSignInStateHolderAndTheBackend) {
  // In-memory hydrated storage is installed before the cubit is made and cleared at the end, and
  // the global locator is reset on both sides, so no registration leaks into other tests.
  foundation::setHydratedStorage(std::make_shared<foundation::InMemoryHydratedStorage>());
  auto& locator = foundation::getIt();
  locator.resetForTesting();
  auto repository = std::make_shared<test_fakes::FakeAuthRepository>();
  auto cubit = std::make_shared<AuthCubit>(repository);
  locator.registerSingleton<AuthCubit>(cubit);
  // The guard from fromLocator looks up the sign-in holder and the backend client when it checks,
  // which is why registering a backend client after the router was made changes the outcome.
  AppRouter router(AuthenticationGuard::fromLocator());
  ASSERT_TRUE(runUntilDone(router.navigatePath("/")));
  User ada;
  ada.id = "user-ada";
  ada.email = "ada@example.com";

  // No backend client: this build has no sign-in, and the ignored applications open signed out.
  EXPECT_TRUE(runUntilDone(router.navigatePath("/settings/ignored-apps")));
  EXPECT_EQ(router.currentPath(), "/settings/ignored-apps");
  sdk::backend::BackendOptions on;
  on.url = "https://backend.example.com";
  on.publishableKey = "key";
  locator.registerSingleton<sdk::backend::BackendClient>(
      std::make_shared<sdk::backend::BackendClient>(on));
  EXPECT_FALSE(runUntilDone(router.navigatePath("/settings/ignored-apps")));
  EXPECT_EQ(router.currentPath(), "/login");

  repository->current = ada;  // not told through the sign-in stream yet
  ASSERT_FALSE(cubit->state().isAuthenticated());
  EXPECT_FALSE(runUntilDone(router.navigatePath("/account")));
  EXPECT_EQ(router.currentPath(), "/login");

  // setUser reports the user through the repository's stream, and flushing events delivers it to
  // the cubit.
  repository->setUser(ada);
  foundation::flushEvents();
  ASSERT_TRUE(cubit->state().isAuthenticated());
  // The repository is set back to anonymous, so only the cubit's confirmed state can let the
  // account page through.
  repository->current = User::anonymous();
  EXPECT_TRUE(runUntilDone(router.navigatePath("/account")));
  EXPECT_EQ(router.currentPath(), "/account");

  cubit->close();
  locator.resetForTesting();
  foundation::setHydratedStorage(nullptr);
}

TEST_F(RouterTest, OnlySnippetsAccountAndIgnoredAppsAreGuarded) {
  struct Case {
    const char* path;
    std::vector<std::string> chain;
  };
  const std::vector<Case> cases = {
      {"/", {"TarvoltRoute", "ClipboardRoute"}},
      {"/clipboard", {"TarvoltRoute", "ClipboardRoute"}},
      {"/settings", {"TarvoltRoute", "SettingsRouterRoute", "SettingsRoute"}},
      {"/login", {"LoginRoute"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(runUntilDone(router->navigatePath(c.path)));
    EXPECT_EQ(router->currentChain(), c.chain);
  }
  // A count of zero after every case shows that none of these paths consulted the guard.
  EXPECT_EQ(checks, 0);
}

TEST_F(RouterTest, TheEmptyPathRedirectsToTheHistoryAndPathsMatchTheTree) {
  const auto tree = AppRouter::routeTree(router->authenticationGuard());
  // routeTree is matched here without navigating: both the root and the empty path resolve to the
  // home route, whose first child is the history route.
  EXPECT_EQ(matchPath(tree, "/")->children.at(0).name, "ClipboardRoute");
  EXPECT_EQ(matchPath(tree, "")->children.at(0).name, "ClipboardRoute");
  EXPECT_EQ(matchPath(tree, "/clipboard/edit")->name, "ClipboardEditRoute");
  EXPECT_FALSE(matchPath(tree, "/nowhere"));
  EXPECT_FALSE(matchPath(tree, "/clipboard/nowhere"));
  // An unknown path is a thrown RouterError, not a refusal that returns false.
  EXPECT_THROW(runUntilDone(router->navigatePath("/nowhere")), RouterError);
}

TEST_F(RouterTest, TheSettingsSectionComesFromTheArgumentsElseTheQueryElseUsage) {
  ASSERT_TRUE(runUntilDone(router->navigatePath("/settings")));
  ASSERT_TRUE(runUntilDone(router->navigatePath("/login")));
  ASSERT_TRUE(runUntilDone(router->navigatePath("/settings?section=privacy")));
  ASSERT_TRUE(runUntilDone(router->navigate(
      TarvoltRoute({SettingsRouterRoute({SettingsRoute(std::nullopt, "shortcuts")})}))));
  // One section per settings navigation: usage when nothing is given, privacy from the query,
  // shortcuts from the route arguments.
  EXPECT_EQ(sections, (std::vector<std::string>{"usage", "privacy", "shortcuts"}));

  PageRouteInfo bare;
  bare.name = route_names::kSettings;
  // A bare settings route with neither arguments nor a query falls back to usage.
  EXPECT_EQ(settingsSectionOf(bare), "usage");
}

TEST(RouteArgs, EqualityAndTextForms) {
  const SettingsRouteArgs a(std::string("k1"), "usage"), b(std::nullopt, "usage"),
      c(std::string("k1"), "privacy");
  // The key is left out of equality and hash: a and b differ only in their key and compare equal,
  // while a and c differ in section and do not.
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_FALSE(a.equals(c));
  EXPECT_EQ(a.toString(), "SettingsRouteArgs{key: k1, section: usage}");
  EXPECT_EQ(SettingsRoute().queryParams,
            (std::map<std::string, std::string>{{"section", "usage"}}));

  ClipboardItem item = ClipboardItem::empty();
  item.id = "item-1";
  const ClipboardEditRouteArgs e1(item, std::string("x")), e2(item, std::nullopt);
  // The edit arguments likewise ignore the key but compare the item, so changing the item's
  // content breaks equality.
  EXPECT_TRUE(e1.equals(e2));
  EXPECT_EQ(e1.hash(), e2.hash());
  ClipboardItem other = item;
  other.content = "changed";
  EXPECT_FALSE(e1.equals(ClipboardEditRouteArgs(other, std::string("x"))));
  // The text form starts with the type and item and ends with the key.
  EXPECT_TRUE(e1.toString().rfind("ClipboardEditRouteArgs{clipboardItem: ", 0) == 0);
  EXPECT_NE(e1.toString().find(", key: x}"), std::string::npos);
}

TEST_F(RouterTest, TheEditRouteNeedsItsItem) {
  ASSERT_TRUE(runUntilDone(router->navigatePath("/")));
  // A path gives the edit route no item, so navigating there throws and the stack stays on the
  // history tab.
  EXPECT_THROW(runUntilDone(router->navigatePath("/clipboard/edit")), RouterError);
  EXPECT_EQ(router->currentChain(), (std::vector<std::string>{"TarvoltRoute", "ClipboardRoute"}));

  ClipboardItem item = ClipboardItem::empty();
  item.id = "item-7";
  EXPECT_TRUE(runUntilDone(router->push(ClipboardEditRoute(item))));
  EXPECT_EQ(editedIds, std::vector<std::string>{"item-7"});
  // The first pop removes the edit page pushed above.
  EXPECT_TRUE(router->pop());
  EXPECT_FALSE(router->pop());  // the home page stays
}

TEST_F(RouterTest, TheAnalyticsObserverReportsRouteNamesWithoutRoute) {
  auto analytics = std::make_shared<RecordingAnalytics>();
  Analytics::setService(analytics);
  // The observers are given as a factory; only events that carry a screen_name are compared below,
  // so the plain RouteObserver beside the analytics one adds nothing to the list.
  router->setObservers([] {
    return std::vector<std::shared_ptr<RouteObserver>>{
        std::make_shared<NavigatorAnalyticsObserver>(), std::make_shared<RouteObserver>()};
  });
  ASSERT_TRUE(runUntilDone(router->navigatePath("/")));
  ClipboardItem item = ClipboardItem::empty();
  ASSERT_TRUE(runUntilDone(router->push(ClipboardEditRoute(item))));
  router->pop();
  ASSERT_TRUE(runUntilDone(tabs().setActiveIndex(2)));
  foundation::flushEvents();
  // Route names lose their trailing Route, so TarvoltRoute is reported as Tarvolt and
  // ClipboardEditRoute as ClipboardEdit.
  EXPECT_EQ(
      analytics->namesWith("screen_name"),
      (std::vector<std::string>{
          // the tabs' navigator first: its first tab is shown while the page is built
          "screen_entered:Clipboard", "screen_entered:Tarvolt", "screen_entered:ClipboardEdit",
          "screen_exited:Tarvolt", "screen_entered:Tarvolt", "screen_exited:ClipboardEdit",
          // the settings tab: its nested navigator, then the tab change
          "screen_entered:Settings", "screen_entered:SettingsRouter", "screen_exited:Clipboard"}));
}

TEST(NavigatorAnalyticsObserver, NamelessRoutesReportNothingOfTheirOwn) {
  auto analytics = std::make_shared<RecordingAnalytics>();
  Analytics::setService(analytics);
  NavigatorAnalyticsObserver observer;
  PageRouteInfo dialog;  // no name
  const PageRouteInfo home = TarvoltRoute();
  // With a nameless route and the home page as the one beside it, the push reports only the home
  // page's exit and the pop only its entry.
  observer.didPush(dialog, &home);
  observer.didPop(dialog, &home);
  foundation::flushEvents();
  Analytics::setService(nullptr);
  EXPECT_EQ(analytics->namesWith("screen_name"),
            (std::vector<std::string>{"screen_exited:Tarvolt", "screen_entered:Tarvolt"}));
  // One trailing Route is stripped, leaving a non-empty name: RouteRoute gives Route, while Router
  // does not end in Route and is kept.
  EXPECT_EQ(NavigatorAnalyticsObserver::adjustName("RouteRoute"), "Route");
  EXPECT_EQ(NavigatorAnalyticsObserver::adjustName("Router"), "Router");
}

TEST_F(RouterTest, TabsStayAliveAndSlideOver300Milliseconds) {
  ASSERT_TRUE(runUntilDone(router->navigatePath("/")));
  QWidget* view = router->view();
  view->resize(800, 500);
  view->show();
  QWidget* history = tabs().activeEntry().page;
  ASSERT_TRUE(runUntilDone(tabs().setActiveIndex(2)));
  auto overlays = [&] { return tabs().view()->findChildren<TransitionOverlay*>().size(); };
  EXPECT_EQ(overlays(), 1u);
  // The slide overlay is still present at 290 ms and gone at 310 ms, which brackets the 300 ms
  // transition.
  clock->advance(std::chrono::milliseconds(290));
  EXPECT_EQ(overlays(), 1u);
  clock->advance(std::chrono::milliseconds(20));
  foundation::flushEvents();
  // The overlay is removed through deferred deletion, so those events are sent before counting.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(overlays(), 0u);

  ASSERT_TRUE(runUntilDone(tabs().setActiveIndex(0)));
  EXPECT_EQ(tabs().activeEntry().page, history);  // the same page, not rebuilt
  // The history route's page was built once, when the tabs were first shown.
  EXPECT_EQ(built[route_names::kClipboard], 1);
  view->hide();
}

TEST_F(RouterTest, ReplacingTheStackLeavesOnlyTheHomePageOnItsFirstTab) {
  signedIn = true;
  ASSERT_TRUE(runUntilDone(router->navigatePath("/account")));
  // A login page pushed over the home page makes a two-entry stack.
  ASSERT_TRUE(runUntilDone(router->push(LoginRoute())));
  ASSERT_EQ(router->entries().size(), 2u);
  // A QPointer turns null when the old home widget is destroyed, which the mount check below
  // relies on.
  QPointer<QWidget> oldHome = router->entries().front().page;
  ASSERT_TRUE(runUntilDone(router->replaceAll(TarvoltRoute())));
  EXPECT_EQ(router->entries().size(), 1u);
  EXPECT_EQ(router->currentPath(), "/clipboard");
  EXPECT_EQ(tabs().activeIndex(), 0);
  EXPECT_FALSE(isMounted(oldHome));
  // replaceAll builds a new home page instead of reusing the old one, so the home route's build
  // count reaches two.
  EXPECT_EQ(built[route_names::kTarvolt], 2);
}

}  // namespace
}  // namespace corvane
