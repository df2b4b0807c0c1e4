/*
 * End-to-end test of GitHub sign-in and sign-out against the test backend, using the real data
 * source, repository and AuthCubit with the real login and account screens. The router pages are
 * plain, except that the home page is wrapped by LogoutSideEffects listeners and counts its
 * builds. The one test walks the whole flow: the guard redirects to login, a click opens the
 * browser, the test answers with a callback link, the login screen closes, the account view shows
 * the e-mail, and a confirmed sign-out rebuilds the home page. Two clocks run: the backend's clock
 * drives the data source, and the fixture's FakeClock drives the router, the views and the
 * sign-out delay.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane/app/routes/app_router.h"
#include "corvane/core/routing/tabs_router.h"
#include "corvane/core/widgets/toast_overlay.h"
#include "corvane/features/auth/data/datasources/supabase_auth_data_source.h"
#include "corvane/features/auth/data/repositories/auth_repository_impl.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/auth/presentation/logout_side_effects.h"
#include "corvane/features/auth/presentation/pages/account_view.h"
#include "corvane/features/auth/presentation/pages/login_view.h"
#include "engine/frame/frame.h"
#include "foundation/bloc/hydrated_storage.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/memory_secure_storage.h"
#include "tests/fakes/recording_observability_service.h"
#include "tests/fakes/test_backend.h"
#include "tests/support/frames.h"
#include "tests/support/toasts.h"

using namespace corvane;
using test_support::FakeBackend;

namespace {

// A backend user with empty metadata, used as the identity the server hands out for the code.
const FakeBackend::User kAda{"user-ada", "ada@example.com", foundation::Json::object()};

// Wraps FakeBackend::waitFor and ends an engine frame before each check, so widget updates made by
// frames are visible to the predicate; returns what FakeBackend::waitFor returns.
bool waitFor(const std::function<bool()>& pred) {
  return FakeBackend::waitFor([&]() {
    engine::Frame::instance().endFrame();
    return pred();
  });
}

// The whole sign-in and sign-out against the fake backend: the real data
// layer and state holder, the login and account screens, and a home page
// (test pages) holding the sign-out listeners.
class SignInFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In-memory hydrated storage is installed before anything else is built and removed again at
    // the end of TearDown.
    foundation::setHydratedStorage(storage);
    backend.start();
    // The backend is started before the data source takes its client and clock.
    dataSource = std::make_shared<SupabaseAuthDataSource>(backend.client, secure, backend.clock);
    cubit = std::make_shared<AuthCubit>(std::make_shared<AuthRepositoryImpl>(dataSource));
    auto shared = std::make_shared<RouterShared>();
    shared->clock = clock;
    // This guard has only the sign-in check, with no flag for whether the build has sign-in.
    router = std::make_unique<AppRouter>(
        std::make_shared<AuthenticationGuard>(
            [this]() -> QCoro::Task<bool> { co_return cubit->state().isAuthenticated(); }),
        shared);
    for (const char* name :
         {route_names::kClipboard, route_names::kSettingsRouter, route_names::kSettings}) {
      router->setPage(name, [name](const RouteContext& ctx) -> QWidget* {
        auto* page = new QWidget();
        auto* layout = new QVBoxLayout(page);
        if (ctx.childStack) layout->addWidget(ctx.childStack->view());
        if (!ctx.childStack) layout->addWidget(new QLabel(name));
        return page;
      });
    }
    // Counts home page builds; a rebuild after sign-out makes homes reach 2.
    router->setPage(route_names::kTarvolt, [this](const RouteContext& ctx) -> QWidget* {
      ++homes;
      QWidget* content = ctx.childTabs->view();
      LogoutSideEffects effects(
          cubit, [this]() -> StackRouter& { return *router; }, clock);
      for (const auto& wrap : effects.listeners()) content = wrap(content);
      return content;
    });
    router->setPage(route_names::kLogin, [this](const RouteContext& ctx) -> QWidget* {
      return new LoginView(&ctx.router, cubit, clock);
    });
    router->setPage(route_names::kAccount, [this](const RouteContext&) -> QWidget* {
      return new AccountView(cubit, clock);
    });
    window.resize(800, 600);
    (new QVBoxLayout(&window))->addWidget(router->view());
    window.show();
    test_support::settleFrames();
  }
  // Views are destroyed with the router before the cubit they use is closed, and frames are
  // settled before the hydrated storage is removed.
  void TearDown() override {
    window.hide();
    router.reset();
    cubit->close();
    test_support::settleFrames();
    foundation::setHydratedStorage(nullptr);
  }
  QString toasts() { return test_support::toastTexts(&window); }
  template <typename View>
  View* shown() {
    for (View* v : window.findChildren<View*>())
      if (v->isVisible()) return v;
    return nullptr;
  }

  // Reports to observability are captured for the test's lifetime.
  test_fakes::ScopedObservability observability;
  std::shared_ptr<foundation::InMemoryHydratedStorage> storage =
      std::make_shared<foundation::InMemoryHydratedStorage>();
  test_support::TestBackend backend;
  std::shared_ptr<test_support::MemorySecureStorage> secure =
      std::make_shared<test_support::MemorySecureStorage>();
  std::shared_ptr<SupabaseAuthDataSource> dataSource;
  std::shared_ptr<AuthCubit> cubit;
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::unique_ptr<AppRouter> router;
  QWidget window;
  int homes = 0;
};

}  // namespace

TEST_F(SignInFlowTest, SignInFromTheLoginScreenThenTheAccountThenSignOutToTheHomePage) {
  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/")));
  // The navigation reports false because the guard sends a signed-out user to the login screen.
  EXPECT_FALSE(foundation::runUntilDone(router->navigatePath("/account")))
      << "signed out: the guard sends to the login screen";
  ASSERT_NE(shown<LoginView>(), nullptr);

  shown<LoginView>()->signInButton()->click();
  // Waits until the data source is waiting for a callback and the backend has recorded an opened
  // browser URL.
  ASSERT_TRUE(waitFor([&]() { return dataSource->isWaiting() && !backend.opened.empty(); }));
  EXPECT_TRUE(waitFor([&]() { return !shown<LoginView>()->signInButton()->isEnabled(); }));
  // The server expects this code together with the challenge sent when the browser was opened.
  backend.server.expectSignIn("code-7", backend.lastChallenge(), kAda);
  // The callback, as the second launch hands its link over.
  backend.links.add("tarvolt://auth-callback?code=code-7");
  ASSERT_TRUE(waitFor([&]() { return toasts().contains("Signed in successfully!"); }))
      << toasts().toStdString();
  test_support::settleFrames();
  // The login entry is popped, leaving the home page pushed by "/".
  EXPECT_EQ(router->entries().size(), 1u) << "back to the screen before the login";
  EXPECT_EQ(shown<LoginView>(), nullptr);

  ASSERT_TRUE(foundation::runUntilDone(router->navigatePath("/account")));
  test_support::settleFrames();
  ASSERT_NE(shown<AccountView>(), nullptr);
  bool email = false;
  for (QLabel* l : shown<AccountView>()->findChildren<QLabel*>())
    email = email || l->text() == "ada@example.com";
  EXPECT_TRUE(email);

  shown<AccountView>()->signOutButton()->click();
  test_support::settleFrames();
  QDialog* dialog = LogoutSideEffects::openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QPushButton*>("signOut")->click();
  test_support::settleFrames();
  // Confirming starts the sign-out only after kSignOutDelay on the fixture's clock.
  clock->advance(LogoutSideEffects::kSignOutDelay);
  // homes reaches 2 once the sign-out has rebuilt the home page.
  ASSERT_TRUE(waitFor([&]() { return homes == 2; }));
  test_support::settleFrames();
  EXPECT_EQ(router->entries().size(), 1u);
  EXPECT_EQ(router->currentPath(), "/clipboard");
  EXPECT_EQ(router->entries().front().childTabs->activeIndex(), 0);
  EXPECT_FALSE(cubit->state().isAuthenticated());
  // The fake server recorded no problems across the whole flow.
  EXPECT_TRUE(backend.server.problems().empty());
}
