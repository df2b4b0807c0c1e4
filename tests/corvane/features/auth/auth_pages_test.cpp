/*
 * Tests the login, account and sign-out screens, and the settings pages behind the authentication
 * guard, through an AppRouter shown in a real window. AuthPagesTest gives every route a plain page
 * except the real LoginView. The guard reads the auth cubit's state and the signInInBuild flag on
 * each check. SignOutTest then swaps in the real AccountView and a home page wrapped by
 * LogoutSideEffects listeners, and opens /account signed in. Each test clicks widgets, then calls
 * settle() or advance() so events, coroutines and fake-clock timers run before routes, toasts,
 * dialogs and the fixture's auth counters are checked.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "corvane/app/routes/app_router.h"
#include "corvane/app/routes/settings_pages.h"
#include "corvane/core/routing/tabs_router.h"
#include "corvane/core/widgets/copyable_content.h"
#include "corvane/core/widgets/settings_items.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/features/auth/presentation/logout_side_effects.h"
#include "corvane/features/auth/presentation/pages/account_view.h"
#include "corvane/features/auth/presentation/pages/login_view.h"
#include "corvane/features/settings/presentation/pages/ignored_apps_page.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"
#include "foundation/log/log.h"
#include "tests/corvane/features/settings/presentation/settings_view_fixture.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/support/toasts.h"

using namespace corvane;

namespace {

// The id is fixed; passing std::nullopt gives a user without an e-mail, which the account view
// shows as "Not available".
User person(std::optional<std::string> email) {
  User u;
  u.id = "u-1";
  u.email = std::move(email);
  return u;
}

// The router's tree with plain pages; the login page is the real one.
class AuthPagesTest : public test_fakes::SettingsViewFixture {
 protected:
  void SetUp() override {
    SettingsViewFixture::SetUp();
    // The router's shared state takes the fixture's clock, the same clock the login and account
    // views are given.
    auto shared = std::make_shared<RouterShared>();
    shared->clock = clock;
    // The guard's first lambda answers whether the user is signed in; the second answers whether
    // this build has sign-in at all. Both read live state on each check, so a test may change
    // signInInBuild after SetUp.
    router = std::make_unique<AppRouter>(
        std::make_shared<AuthenticationGuard>(
            [this]() -> QCoro::Task<bool> { co_return authCubit->state().isAuthenticated(); },
            [this] { return signInInBuild; }),
        shared);
    // Each of these routes gets a plain page. Nested routes embed their child stack or tab view,
    // so deeper pages are shown inside it; a leaf shows only a label with its route name.
    for (const char* name : {route_names::kTarvolt, route_names::kClipboard, route_names::kAccount,
                             route_names::kSettingsRouter, route_names::kSettings}) {
      router->setPage(name, [this, name](const RouteContext& ctx) -> QWidget* {
        // Counts builds per route name; the sign-out tests use it to see that the home page was
        // rebuilt.
        ++built[name];
        auto* page = new QWidget();
        auto* layout = new QVBoxLayout(page);
        if (ctx.childStack) layout->addWidget(ctx.childStack->view());
        if (ctx.childTabs) layout->addWidget(ctx.childTabs->view());
        if (!ctx.childStack && !ctx.childTabs) layout->addWidget(new QLabel(name));
        return page;
      });
    }
    // The login page is given the router so it can leave the screen itself after a sign-in or on
    // close.
    router->setPage(route_names::kLogin, [this](const RouteContext& ctx) -> QWidget* {
      return new LoginView(&ctx.router, authCubit, clock);
    });
    // The window must be shown, because the lookup helpers below skip widgets whose isVisible() is
    // false.
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(router->view());
    window.show();
  }
  // The router is destroyed and pending work settled before the fixture tears down the auth state
  // the pages still refer to.
  void TearDown() override {
    window.hide();
    router.reset();
    settle();
    SettingsViewFixture::TearDown();
  }
  // Returns the top stack entry's page when it is a LoginView, and nullptr when the stack is empty
  // or another page is on top.
  LoginView* login() const {
    return router->entries().empty()
               ? nullptr
               : dynamic_cast<LoginView*>(router->entries().back().page.data());
  }

  // The privacy section's "Ignored apps" row, the one with a badge.
  SettingsNavigationItem* ignoredAppsRow() {
    // Searches the whole window; rows on hidden pages are skipped, and the first visible row with
    // a badge wins.
    for (auto* row : window.findChildren<SettingsNavigationItem*>())
      if (row->isVisible() && row->badge()) return row;
    return nullptr;
  }

  QWidget window;
  std::unique_ptr<AppRouter> router;
  std::map<std::string, int> built;
  bool signInInBuild = true;
};

// Pushing the login route on top of "/" leaves two entries, so a count of one afterwards proves
// the login screen popped itself.
TEST_F(AuthPagesTest, ASignInShowsItsProgressThenTheSuccessToastAndGoesBack) {
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/")));
  ASSERT_TRUE(foundation::runUntilDone(router->push(LoginRoute())));
  ASSERT_NE(login(), nullptr);
  QPushButton* button = login()->signInButton();
  EXPECT_EQ(button->text(), "Sign in with GitHub");
  EXPECT_TRUE(button->isEnabled());

  bool waited = false;
  // The hook runs while the sign-in is in progress, and settle() inside it lets the view's busy
  // state land before the button is checked; waited proves the hook ran at all.
  auth->duringSignIn = [this, &waited, button]() -> QCoro::Task<void> {
    settle();
    waited = true;
    EXPECT_EQ(button->text(), "Signing in");
    EXPECT_FALSE(button->isEnabled());
    co_return;
  };
  auth->signInResult = person("ada@example.com");
  button->click();
  settle();
  EXPECT_TRUE(waited);
  EXPECT_TRUE(test_support::toastTexts(&window).contains("Signed in successfully!"));
  EXPECT_EQ(router->entries().size(), 1u) << "the login screen closed";
  // "/" leaves the home page on its clipboard tab, which is where the pop returns.
  EXPECT_EQ(router->currentPath(), "/clipboard");
}

// Each case makes sign-in end without a user. The error toast and its text must appear, the login
// screen must stay, and the button must return to its idle label and be enabled.
TEST_F(AuthPagesTest, AFailedOrTimedOutSignInShowsTheErrorAndTheButtonComesBack) {
  struct Case {
    const char* name;
    std::optional<std::string> error;  // none: cancelled or timed out (no user)
    const char* shown;
    bool unavailable = false;  // a build without a backend
  } cases[] = {
      {"timed out", std::nullopt, "GitHub sign in was cancelled or failed"},
      {"failed", std::string("network down"), "Failed to sign in with GitHub: "},
      {"no backend", std::nullopt, "Sign-in is not available in this build of Tarvolt", true},
  };
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // navigate rather than push, since the screen stays after each failed case and every round
    // should start from the same login route.
    ASSERT_TRUE(foundation::runUntilDone(router->navigate(LoginRoute())));
    // Clearing the result means the fake returns no user; the error and unavailable flags then
    // choose which message the view shows.
    auth->signInResult.reset();
    auth->signInError = c.error;
    auth->signInUnavailable = c.unavailable;
    login()->signInButton()->click();
    settle();
    const QString toasts = test_support::toastTexts(&window);
    EXPECT_TRUE(toasts.contains("Authentication error")) << toasts.toStdString();
    // For the "failed" case only the fixed prefix is checked; the error detail follows it.
    EXPECT_TRUE(toasts.contains(c.shown)) << toasts.toStdString();
    ASSERT_NE(login(), nullptr) << "the screen stays";
    EXPECT_TRUE(login()->signInButton()->isEnabled());
    EXPECT_EQ(login()->signInButton()->text(), "Sign in with GitHub");
    // Toasts from this case are dismissed so the next case's text check sees only its own toast.
    for (ToastView* t : ToastOverlay::shown(&window)) t->dismiss();
    settle();
  }
}

TEST_F(AuthPagesTest, TheCloseButtonGoesBackWithoutSigningIn) {
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/")));
  ASSERT_TRUE(foundation::runUntilDone(router->push(LoginRoute())));
  login()->closeButton()->click();
  settle();
  EXPECT_EQ(router->entries().size(), 1u);
  // The close button only pops the screen; no sign-in call reaches the auth fake.
  EXPECT_EQ(auth->signInCalls, 0);
}

using AccountViewTest = test_fakes::SettingsViewFixture;

// Uses the plain fixture without a router: the view is built directly against the cubit.
TEST_F(AccountViewTest, ShowsTheEmailCopyablyOrNotAvailableAndLogsWhileLoading) {
  foundation::CapturingLogSink log;
  auth->setUser(person("ada@example.com"));
  settle();
  {
    AccountView view(authCubit, clock);
    EXPECT_TRUE(showsText(&view, "ada@example.com"));
    EXPECT_TRUE(showsText(&view, "Account Information"));
    // Only tool buttons whose parent is a CopyableContent are clicked, which copies the shown
    // e-mail to the system clipboard.
    for (QToolButton* b : view.findChildren<QToolButton*>())
      if (dynamic_cast<CopyableContent*>(b->parentWidget())) b->click();
    settle();
    EXPECT_EQ(QApplication::clipboard()->text(), "ada@example.com");

    // The same view updates in place when the user changes to one without an e-mail.
    auth->setUser(person(std::nullopt));
    settle();
    EXPECT_TRUE(showsText(&view, "Not available"));
  }
  // A sign-in in progress: the progress indicator and one log line per build.
  auth->duringSignIn = [this]() -> QCoro::Task<void> {
    // Built inside the sign-in hook, so the cubit is loading: a progress bar is shown and there is
    // no sign-out button yet.
    AccountView loading(authCubit, clock);
    EXPECT_NE(loading.findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(loading.signOutButton(), nullptr);
    co_return;
  };
  // Runs the cubit's sign-in to completion; the hook above runs in the middle of it.
  foundation::runUntilDone(authCubit->signInWithGitHub());
  EXPECT_EQ(log.matching("AccountView: Loading user data: (loading) ValueWrapper(").size(), 1u);
}

// The account screen inside the home page that holds the sign-out listeners.
class SignOutTest : public AuthPagesTest {
 protected:
  void SetUp() override {
    AuthPagesTest::SetUp();
    // Replaces the plain account page set in the base SetUp with the real view; built still counts
    // its builds.
    router->setPage(route_names::kAccount, [this](const RouteContext&) -> QWidget* {
      ++built[route_names::kAccount];
      return new AccountView(authCubit, clock);
    });
    router->setPage(route_names::kTarvolt, [this](const RouteContext& ctx) -> QWidget* {
      ++built[route_names::kTarvolt];
      // The home page's content is its tab view, wrapped in turn by each listener from
      // LogoutSideEffects, so the sign-out dialog and flow hang off the home page.
      QWidget* content = ctx.childTabs->view();
      LogoutSideEffects effects(
          authCubit, [this]() -> StackRouter& { return *router; }, clock);
      for (const auto& wrap : effects.listeners()) content = wrap(content);
      return content;
    });
    // Signs in before navigating, so the guarded /account route opens directly on the account
    // view.
    auth->setUser(person("ada@example.com"));
    settle();
    ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/account")));
  }
  AccountView* account() {
    for (AccountView* v : window.findChildren<AccountView*>())
      if (v->isVisible()) return v;
    return nullptr;
  }
  // The tabs of the first stack entry, which is the home page.
  TabsRouter& tabs() { return *router->entries().front().childTabs; }
  // Settles so the confirmation dialog opens, clicks the dialog button with the given object name
  // ("cancel" or "signOut"), then settles again so the choice takes effect.
  void answer(const char* button) {
    settle();
    QDialog* dialog = LogoutSideEffects::openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(button)->click();
    settle();
  }
};

TEST_F(SignOutTest, CancelWithdrawsTheRequestAndAskingAgainShowsTheDialogAgain) {
  ASSERT_NE(account(), nullptr);
  account()->signOutButton()->click();
  answer("cancel");
  // Cancelling records the request as withdrawn (false) rather than clearing it, and no sign-out
  // is made.
  EXPECT_EQ(authCubit->state().logoutRequest, std::optional<bool>(false));
  EXPECT_EQ(auth->signOutCalls, 0);

  account()->signOutButton()->click();
  settle();
  ASSERT_NE(LogoutSideEffects::openDialog(), nullptr);
  // Rejecting the dialog directly has the same effect as the cancel button.
  LogoutSideEffects::openDialog()->reject();  // dismissed some other way
  settle();
  EXPECT_EQ(authCubit->state().logoutRequest, std::optional<bool>(false));
  EXPECT_EQ(auth->signOutCalls, 0);
}

TEST_F(SignOutTest, ConfirmingWaitsThenSignsOutAndShowsTheHomePageOnItsFirstTab) {
  account()->signOutButton()->click();
  answer("signOut");
  // The sign-out waits kSignOutDelay on the fake clock, so nothing has been called yet.
  EXPECT_EQ(auth->signOutCalls, 0) << "half a second first";
  advance(LogoutSideEffects::kSignOutDelay);
  EXPECT_EQ(auth->signOutCalls, 1);
  settle();
  EXPECT_EQ(router->entries().size(), 1u);
  // Built once by the SetUp navigation and once more after signing out.
  EXPECT_EQ(built[route_names::kTarvolt], 2) << "a fresh home page";
  EXPECT_EQ(tabs().activeIndex(), 0);
  EXPECT_EQ(router->currentPath(), "/clipboard");
}

TEST_F(SignOutTest, AFailedSignOutShowsTheErrorAndTheButtonAsksAgain) {
  auth->signOutError = "server unreachable";
  account()->signOutButton()->click();
  answer("signOut");
  advance(LogoutSideEffects::kSignOutDelay);
  settle();
  // After a failed sign-out the account screen stays and the error is shown in a snack bar, not a
  // toast.
  EXPECT_EQ(router->currentPath(), "/account") << "the account screen is not left";
  auto* bar = SnackBars::current(&window);
  ASSERT_NE(bar, nullptr);
  QString barText;
  // The snack bar's text is the concatenation of all its labels, so prefix and detail are checked
  // on the combined string.
  for (QLabel* l : bar->findChildren<QLabel*>()) barText += l->text();
  EXPECT_TRUE(barText.startsWith("Failed to sign out: ")) << barText.toStdString();
  EXPECT_TRUE(barText.contains("server unreachable")) << barText.toStdString();
  EXPECT_EQ(authCubit->state().logoutRequest, std::optional<bool>(false));

  auth->signOutError.reset();
  account()->signOutButton()->click();
  answer("signOut");
  advance(LogoutSideEffects::kSignOutDelay);
  settle();
  // Counts both the failed and the successful sign-out calls.
  EXPECT_EQ(auth->signOutCalls, 2);
  EXPECT_EQ(router->currentPath(), "/clipboard");
}

}  // namespace

namespace {

TEST_F(AuthPagesTest, TheRegisteredSettingsPagesOpenTheIgnoredAppsOnlyForASignedInUser) {
  // Registers the real settings pages on this router before navigating, so /settings and its
  // ignored-apps child open the real views.
  registerSettingsPages(*router);
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/settings?section=privacy")));
  settle();
  ASSERT_NE(ignoredAppsRow(), nullptr);
  ignoredAppsRow()->tap();
  settle();
  // Signed out with sign-in in the build, the guard redirects the tap to the login route.
  EXPECT_EQ(router->currentPath(), "/login") << "the guard sends a signed-out user to log in";

  auth->signInResult = person("ada@example.com");
  login()->signInButton()->click();
  settle();
  // After the sign-in the login screen pops back to the settings, where the row can now open the
  // guarded page.
  ASSERT_EQ(router->currentPath(), "/settings");
  ignoredAppsRow()->tap();
  settle();
  EXPECT_EQ(router->currentPath(), "/settings/ignored-apps");
  EXPECT_FALSE(window.findChildren<IgnoredAppsPage*>().isEmpty());
}

// Where the build has no sign-in, the row opens the page for the signed-out user.
TEST_F(AuthPagesTest, WithoutSignInInTheBuildTheIgnoredAppsOpenSignedOut) {
  // The guard reads this flag through its lambda on each check, so it can be set after SetUp.
  signInInBuild = false;
  registerSettingsPages(*router);
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/settings?section=privacy")));
  settle();
  ASSERT_NE(ignoredAppsRow(), nullptr);
  ASSERT_FALSE(authCubit->state().isAuthenticated());
  ignoredAppsRow()->tap();
  settle();
  EXPECT_EQ(router->currentPath(), "/settings/ignored-apps");
  const auto pages = window.findChildren<IgnoredAppsPage*>();
  ASSERT_EQ(pages.size(), 1);
  // Its title bar leads back to the settings.
  ASSERT_NE(pages.front()->backButton(), nullptr);
  // The back button pops to the settings, and the privacy row is visible there again.
  pages.front()->backButton()->click();
  settle();
  EXPECT_EQ(router->currentPath(), "/settings");
  ASSERT_NE(ignoredAppsRow(), nullptr);
  EXPECT_TRUE(ignoredAppsRow()->isVisible());
}

// "Manage retention" (and the storage indicator) open the history section, each time; the open
// sections are kept as the user left them when the tab is left and come back to.
TEST_F(AuthPagesTest, TheWayToTheHistorySettingsOpensItAndTheSectionsStayAsLeft) {
  registerSettingsPages(*router);
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/")));
  // Returns the first visible SettingsView, or nullptr if none is visible.
  const auto shown = [this]() -> SettingsView* {
    for (auto* v : window.findChildren<SettingsView*>())
      if (v->isVisible()) return v;
    return nullptr;
  };
  // Opens the history section through openSettingsSection, advances the fake clock by a second so
  // timed work can run, then checks that history is expanded and its header lies inside the scroll
  // area's viewport.
  const auto openHistory = [&] {
    ASSERT_TRUE(foundation::runUntilDone(openSettingsSection(*router, "history")));
    advance(std::chrono::seconds(1));
    SettingsView* view = shown();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->sectionView("history")->isExpanded());
    const QWidget* viewport = view->scrollArea()->viewport();
    EXPECT_TRUE(viewport->rect().contains(
        view->sectionView("history")->headerRow()->mapTo(viewport, QPoint(0, 0))))
        << "in view";
  };
  openHistory();
  // Each click on a header toggles that section; the usage section's state is checked after the
  // user comes back.
  QTest::mouseClick(shown()->sectionView("history")->headerRow(), Qt::LeftButton);
  QTest::mouseClick(shown()->sectionView("usage")->headerRow(), Qt::LeftButton);
  settle();

  // Leaves the settings for the home page's clipboard tab before coming back through the same
  // path.
  ASSERT_TRUE(foundation::runUntilDone(router->navigate(TarvoltRoute({ClipboardRoute()}))));
  settle();
  openHistory();
  EXPECT_FALSE(shown()->sectionView("usage")->isExpanded()) << "as the user left it";

  // The tray's "Settings": the settings at their first section, another view of the same map;
  // the way to a section opens it, the others stay as they were.
  ASSERT_TRUE(foundation::runUntilDone(openSettingsSection(*router, "usage")));
  advance(std::chrono::seconds(1));
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->section(), "usage");
  EXPECT_TRUE(shown()->sectionView("usage")->isExpanded());
  EXPECT_TRUE(shown()->sectionView("history")->isExpanded());
  EXPECT_FALSE(shown()->sectionView("appearance")->isExpanded());
}

}  // namespace
