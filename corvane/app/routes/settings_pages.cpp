/*
 * Registers the settings container, the settings page, the ignored-apps page, the login screen and
 * the account screen on the router. The clock is read once from the router's shared state and
 * captured by value, so every page built later animates on that same clock. All settings pages
 * built over the router's life share one OpenSections object.
 */
#include "corvane/app/routes/settings_pages.h"

#include <QVBoxLayout>

#include "corvane/app/routes/app_router.h"
#include "corvane/features/auth/presentation/pages/account_view.h"
#include "corvane/features/auth/presentation/pages/login_view.h"
#include "corvane/features/settings/presentation/pages/ignored_apps_page.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"

namespace corvane {

void registerSettingsPages(AppRouter& router) {
  namespace rn = route_names;
  const auto clock = router.shared()->clock;
  // The container is a zero-margin widget that hosts the nested child stack's view. Without a
  // child stack in the context, the container stays empty.
  router.setPage(rn::kSettingsRouter, [](const RouteContext& ctx) -> QWidget* {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (ctx.childStack) layout->addWidget(ctx.childStack->view());
    return page;
  });
  // One for the router's life: the sections stay as the user left them, whichever of the
  // settings pages is built or shown next.
  auto openSections = std::make_shared<SettingsView::OpenSections>();
  router.setPage(rn::kSettings, [clock, openSections](const RouteContext& ctx) -> QWidget* {
    // settingsSectionOf picks the section to open from the route. The router pointer lets the page
    // navigate.
    return new SettingsView(settingsSectionOf(ctx.route), &ctx.router, nullptr, clock,
                            openSections);
  });
  router.setPage(rn::kIgnoredApps, [](const RouteContext& ctx) -> QWidget* {
    return new IgnoredAppsPage(nullptr, nullptr, &ctx.router);
  });
  // The login and account screens receive the same captured clock as the settings page.
  router.setPage(rn::kLogin, [clock](const RouteContext& ctx) -> QWidget* {
    return new LoginView(&ctx.router, nullptr, clock);
  });
  router.setPage(rn::kAccount, [clock](const RouteContext&) -> QWidget* {
    return new AccountView(nullptr, clock);
  });
}

}  // namespace corvane
