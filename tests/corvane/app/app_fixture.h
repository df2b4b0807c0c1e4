/*
 * Builds the application's root view for tests on top of the clipboard screen fixture's fakes.
 * Construction fills the process-wide locator with the fixture's state holders and fakes, then
 * makes a router whose guard comes from that locator; start() creates, sizes and shows the view.
 * The destructor unwinds in a fixed order: view first, then the cubits, then the router, then
 * pending work, and only then the locator is reset and the dark theme put back.
 */
#pragma once

#include <memory>

#include "corvane/app/routes/app_router.h"
#include "corvane/app/sidebar/presentation/sidebar_cubit.h"
#include "corvane/app/tray_manager/tray_manager_service.h"
#include "corvane/app/view/app.h"
#include "corvane/core/feedback/feedback_service.h"
#include "corvane/core/services/deep_link_service/app_links_deep_link_service.h"
#include "corvane/core/services/hotkey_manager/hotkey_manager_service_impl.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/feedback/feedback_cubit.h"
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"
#include "foundation/di/service_locator.h"
#include "tests/corvane/features/clipboard/presentation/history_screen_fixture.h"
#include "tests/fakes/fake_deep_link_client.h"
#include "tests/fakes/fake_hot_key_facility.h"
#include "tests/fakes/fake_hotkey_press_targets.h"
#include "tests/fakes/fake_url_opener.h"
#include "tests/fakes/fake_window_manager.h"
#include "tests/support/frames.h"

namespace app_test {

// Counts tray menu updates and clipboard watch starts so tests can check them; every other call
// does nothing.
class RecordingTray : public corvane::TrayManagerService {
 public:
  int updates = 0;
  int watching = 0;
  QCoro::Task<void> initialize() override { co_return; }
  QCoro::Task<void> updateTrayMenu() override {
    ++updates;
    co_return;
  }
  void startWatchingClipboard() override { ++watching; }
  void dispose() override {}
};

// Every feedback call completes at once without doing anything.
class QuietFeedback : public corvane::FeedbackService {
 public:
  QCoro::Task<void> show(QWidget*) override { co_return; }
  QCoro::Task<void> setMetadata(foundation::Json) override { co_return; }
  QCoro::Task<void> clearMetadata() override { co_return; }
};

// The root view with the application's real pages and state holders (fakes
// below them), everything registered in the process-wide locator as start-up
// registers it, on a router of the test's own with the application's guard.
struct AppFixture : history_test::ScreenFixture {
  // These members are initialized in order before the constructor body, from fields such as auth,
  // clock and accessibility that the base fixture already holds.
  std::shared_ptr<corvane::AuthCubit> authCubit = std::make_shared<corvane::AuthCubit>(auth);
  std::shared_ptr<corvane::OnboardingCubit> onboarding =
      std::make_shared<corvane::OnboardingCubit>(clock);
  std::shared_ptr<corvane::AccessibilityCubit> accessibilityCubit =
      std::make_shared<corvane::AccessibilityCubit>(accessibility);
  std::shared_ptr<corvane::FeedbackCubit> feedbackCubit =
      std::make_shared<corvane::FeedbackCubit>();
  std::shared_ptr<corvane::SidebarCubit> sidebar = std::make_shared<corvane::SidebarCubit>();
  std::shared_ptr<platform::FakeHotKeyFacility> hotKeyFacility =
      std::make_shared<platform::FakeHotKeyFacility>();
  // The press targets fake is held only by the service, so tests drive hotkeys through
  // hotKeyFacility.
  std::shared_ptr<corvane::HotkeyManagerServiceImpl> hotkeys =
      std::make_shared<corvane::HotkeyManagerServiceImpl>(
          hotKeyFacility, std::make_shared<test_fakes::FakeHotkeyPressTargets>());
  std::shared_ptr<platform::FakeWindowManager> windowManager =
      std::make_shared<platform::FakeWindowManager>();
  std::shared_ptr<platform::FakeDeepLinkClient> deepLinks =
      std::make_shared<platform::FakeDeepLinkClient>();
  std::shared_ptr<RecordingTray> tray = std::make_shared<RecordingTray>();
  // Made in the constructor, after every registration.
  std::unique_ptr<corvane::AppRouter> router;
  std::unique_ptr<corvane::App> app;

  AppFixture() {
    auto& l = foundation::getIt();
    // Each fixture starts from a reset locator, so registrations from an earlier test do not carry
    // over.
    l.resetForTesting();
    l.registerSingleton<corvane::AuthCubit>(authCubit);
    l.registerSingleton<corvane::OnboardingCubit>(onboarding);
    // settingsCubit, clipboard, detail, search and the other fields not declared here come from
    // the base fixture.
    l.registerSingleton<corvane::SettingsCubit>(settingsCubit);
    l.registerSingleton<corvane::AccessibilityCubit>(accessibilityCubit);
    l.registerSingleton<corvane::FeedbackCubit>(feedbackCubit);
    l.registerSingleton<corvane::FeedbackService>(std::make_shared<QuietFeedback>());
    l.registerSingleton<corvane::ClipboardCubit>(clipboard);
    l.registerSingleton<corvane::ClipboardDetailCubit>(detail);
    l.registerSingleton<corvane::SearchCubit>(search);
    l.registerSingleton<corvane::SidebarCubit>(sidebar);
    l.registerSingleton<corvane::WindowController>(window);
    l.registerSingleton<corvane::ShareService>(share);
    l.registerSingleton<platform::LinkMetadataFetcher>(links);
    l.registerSingleton<corvane::SyntaxHighlighter>(highlighter);
    l.registerSingleton<corvane::StorageHealthCubit>(storage);
    l.registerSingleton<corvane::HotkeyManagerService>(hotkeys);
    l.registerSingleton<platform::UrlOpener>(std::make_shared<platform::FakeUrlOpener>());
    l.registerSingleton<corvane::TrayManagerService>(tray);
    l.registerSingleton<platform::WindowManager>(windowManager);
    // The real deep link service wraps the fake client, so links pushed into deepLinks take the
    // application's own path.
    l.registerSingleton<corvane::DeepLinkService>(
        std::make_shared<corvane::AppLinksDeepLinkService>(deepLinks));
    l.registerSingleton<corvane::AnalyticsService>(analytics);
    l.registerSingleton<corvane::RetentionTracker>(tracker);
    // The router shares the fixture's clock.
    auto shared = std::make_shared<corvane::RouterShared>();
    shared->clock = clock;
    // Built last so the guard read from the locator finds the auth cubit registered above.
    router =
        std::make_unique<corvane::AppRouter>(corvane::AuthenticationGuard::fromLocator(), shared);
  }
  ~AppFixture() {
    // The view goes first, while the cubits and router it uses are still open, and a frame is
    // drawn so its teardown runs.
    app.reset();
    frame();
    authCubit->close();
    onboarding->close();
    accessibilityCubit->close();
    feedbackCubit->close();
    sidebar->close();
    // The router goes after the cubits, and settle() lets queued work finish before the locator is
    // cleared.
    router.reset();
    settle();
    foundation::getIt().resetForTesting();
    // Puts the dark theme back so a theme a test applied does not reach the next test.
    corvane::applyTheme(corvane::AppTheme::dark());
  }

  // The root view as start-up runs it, shown at the window's size, its first frame drawn.
  corvane::App& start() {
    // Built on the fixture's router; a second call replaces the earlier view.
    app = std::make_unique<corvane::App>(*router);
    app->resize(800, 500);
    app->show();
    frames();
    return *app;
  }
  void frames() { test_support::settleFrames(); }
};

}  // namespace app_test
