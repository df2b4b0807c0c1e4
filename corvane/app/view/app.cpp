/*
 * Builds the root widget tree. App asks the service locator for the application-wide state
 * holders, then creates an AppView. AppView applies the settings' theme, wraps the router in the
 * feedback client and reloads hotkeys whenever the settings bring a record. The settings reach it
 * two ways: a stream subscription for the theme text and a SafeBlocListener for the shortcuts.
 * Work that needs a drawn window waits for a post-frame callback, and the destructor undoes the
 * subscriptions, removes the window listener and closes the state store.
 */
#include "corvane/app/view/app.h"

#include <QVBoxLayout>

#include "build_settings.h"
#include "corvane/app/routes/app_pages.h"
#include "corvane/app/routes/app_router.h"
#include "corvane/app/tray_manager/tray_manager_service.h"
#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_service.h"
#include "corvane/core/analytics/navigator_analytics_observer.h"
#include "corvane/core/analytics/retention_tracker.h"
#include "corvane/core/services/deep_link_service/deep_link_service.h"
#include "corvane/core/services/hotkey_manager/hotkey_manager_service.h"
#include "corvane/core/services/share_service/share.h"
#include "corvane/core/services/share_service/share_service.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_mode.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/feedback/feedback_cubit.h"
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"
#include "engine/frame/frame.h"
#include "foundation/async/detach.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/di/service_locator.h"
#include "platform/appearance/desktop_appearance.h"
#include "sdk/feedback/feedback_controller.h"
#include "sdk/transport/qt_http_transport.h"

namespace corvane {

namespace {

using ShortcutMap = std::optional<std::map<std::string, std::string>>;

// Yields nullopt while the state holds no record, so hotkeys are only ever loaded from a record
// that is present.
ShortcutMap shortcutsOf(const SettingsState& state) {
  if (!state.settings.value()) return std::nullopt;
  return state.settings.value()->shortcuts;
}

// Whether the state brings a record that was just loaded or saved, rather than
// the previous one carried into a loading, failed or ignored-application state.
// Records count as new even with the same shortcuts: a chord another program
// held when it was last loaded is tried again.
bool bringsNewRecord(const SettingsState& previous, const SettingsState& next) {
  const auto& record = next.settings.value();
  if (!record) return false;
  // Any change of record counts as new. The same record is new only on the step into success:
  // failed carrying R then success with R gives true, while success with R then loading with R
  // gives false.
  if (previous.settings.value() != record) return true;
  // Only a finished load or a saved row makes the settings a success.
  return next.settings.isSuccess() && !previous.settings.isSuccess();
}

// The theme subscription compares these values, so states that keep the same theme text are
// skipped.
std::optional<std::string> themeOf(const SettingsState& state) {
  if (!state.settings.value()) return std::nullopt;
  return state.settings.value()->theme;
}

// Only dark maps to the feedback client's dark; every other brightness becomes light.
sdk::FeedbackBrightness toFeedback(Brightness brightness) {
  return brightness == Brightness::dark ? sdk::FeedbackBrightness::dark
                                        : sdk::FeedbackBrightness::light;
}

}  // namespace

AppView::AppView(AppRouter& router, QWidget* parent) : QWidget(parent) {
  setObjectName("AppView");
  auto& locator = foundation::getIt();
  // Lazy singletons: the tray with its menu and the hotkeys come into being here.
  tray_ = locator.get<TrayManagerService>();
  hotkeys_ = locator.get<HotkeyManagerService>();
  windowController_ = locator.get<WindowController>();
  detail_ = locator.get<ClipboardDetailCubit>();
  // Kept so the destructor can remove the listener that afterFirstFrame adds.
  windowManager_ = locator.get<platform::WindowManager>();

  auto settings = locator.get<SettingsCubit>();
  // Parented to this view, so Qt deletes it with the view; themeController() hands out a reference
  // to it.
  theme_ = new ThemeController(std::make_shared<platform::DesktopAppearance>(),
                               foundation::systemClock(), this);
  // Seeds the theme from the record the settings already hold, before any stream event arrives.
  theme_->setThemeText(themeOf(settings->state()));

  // The router inside the feedback client, which follows the theme.
  auto* content = new QWidget();
  // The feedback client wraps content, which later holds the router's view and is itself wrapped
  // by the shortcut listener.
  auto* feedback = new sdk::FeedbackController(content, sdk::FeedbackOptions::fromBuildSettings(),
                                               std::make_shared<sdk::QtHttpTransport>());
  feedback->setBrightness(toFeedback(feedbackBrightness(theme_->mode())));
  themeSubscription_ = settings->stream().listen(
      [this, feedback, last = themeOf(settings->state())](const SettingsState& state) mutable {
        const auto theme = themeOf(state);
        if (theme == last) return;
        last = theme;
        theme_->setThemeText(theme);
        // Brightness is read back from the controller's mode after setThemeText, so the feedback
        // client follows the mode the app actually resolved.
        feedback->setBrightness(toFeedback(feedbackBrightness(theme_->mode())));
      });

  // Observers come from a factory; the analytics observer turns this router's page changes into
  // screen events.
  router.setObservers([] {
    return std::vector<std::shared_ptr<RouteObserver>>{
        std::make_shared<NavigatorAnalyticsObserver>()};
  });
  registerAppPages(router);
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->addWidget(router.view());
  // Only a router still showing nothing is sent to the home path; one that already has a current
  // page keeps it.
  if (!router.current()) foundation::detach(router.navigatePath("/"), "Opening the home page");

  // Outermost: every newly loaded or saved record reloads the hotkeys after the
  // frame. A record loaded before this view existed brings no new state, so
  // the first map this view sees is loaded too.
  auto loaded = std::make_shared<bool>(false);
  // Only a state with a record marks loaded. A state without one leaves it false, so a later state
  // can still trigger the first load.
  const auto load = [hotkeys = hotkeys_, loaded](const SettingsState& state) {
    if (const auto map = shortcutsOf(state)) {
      *loaded = true;
      foundation::detach(hotkeys->loadShortcutsFromMap(*map), "Loading the shortcuts", "App");
    }
  };
  auto* shortcuts = new SafeBlocListener<SettingsCubit>(
      settings,
      [loaded](const SettingsState& previous, const SettingsState& next) {
        // Fires on each new record, or on the first state with a record while nothing has been
        // loaded yet. For example, a record held before this view existed and then carried into a
        // loading state still loads once.
        return bringsNewRecord(previous, next) || (!*loaded && shortcutsOf(next));
      },
      [load](QWidget*, const SettingsState& state) { load(state); }, content);
  // If a record already exists, a post-frame callback loads it unless a listener event has done so
  // first; the shared loaded flag prevents a second load.
  if (shortcutsOf(settings->state())) {
    engine::Frame::instance().addPostFrameCallback([load, loaded, settings] {
      if (!*loaded) load(settings->state());
    });
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(shortcuts);

  // QPointer lets the callback detect a view destroyed before the frame ran, and then skip
  // afterFirstFrame.
  QPointer<AppView> self(this);
  engine::Frame::instance().addPostFrameCallback([self] {
    if (self) self->afterFirstFrame();
  });
  // The tray menu update is started without waiting for it.
  foundation::detach(tray_->updateTrayMenu(), "Updating the tray menu", "App");
}

void AppView::afterFirstFrame() {
  auto& locator = foundation::getIt();
  windowManager_->addListener(this);
  // Recorded so the destructor removes only a listener that was actually added.
  listeningToWindow_ = true;
  // Any earlier subscription is dropped before a new one is made.
  deepLinkSubscription_.reset();
  deepLinkSubscription_ = locator.get<DeepLinkService>()->linkStream().listen(
      [controller = windowController_](const std::string& link) {
        // Empty links are ignored; any other link shows the window as an overlay.
        if (link.empty()) return;
        foundation::detach(controller->showAsOverlay(), "Showing the window for a link", "App");
      });
  tray_->startWatchingClipboard();
  // From here Analytics forwards events; until now Analytics::track returned without sending them.
  Analytics::setService(locator.get<AnalyticsService>());
  Share::setService(locator.get<ShareService>());
  foundation::detach(locator.get<RetentionTracker>()->trackAppOpened(), "Tracking the app opening",
                     "App");
}

AppView::~AppView() {
  // Both subscriptions end before anything else, so no callback reaches a view being destroyed.
  deepLinkSubscription_.reset();
  themeSubscription_.cancel();
  if (listeningToWindow_) windowManager_->removeListener(this);
  // Closing the store is started without waiting, and is skipped when there is no store.
  if (auto store = foundation::hydratedStorage())
    foundation::detach(store->close(), "Closing the state store", "App");
}

void AppView::onWindowBlur() { detail_->clearSelection(); }

void AppView::onWindowClose() {
  // A close request hides the window through the controller.
  foundation::detach(windowController_->hide(), "Hiding the window", "App");
}

App::App(QWidget* parent) : App(appRouter(), parent) {}

App::App(AppRouter& router, QWidget* parent) : QWidget(parent) {
  setObjectName("App");
  auto& locator = foundation::getIt();
  // The application-wide state holders, in their order.
  locator.get<AuthCubit>();
  locator.get<OnboardingCubit>()->boot();
  locator.get<SettingsCubit>();
  foundation::detach(locator.get<AccessibilityCubit>()->checkPermission(),
                     "Checking the accessibility permission", "App");
  locator.get<FeedbackCubit>();
  // The view is built last, so its constructor finds the settings holder already created.
  view_ = new AppView(router, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

}  // namespace corvane
