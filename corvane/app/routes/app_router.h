#pragma once

#include <memory>
#include <string>

#include "corvane/app/routes/guards/authentication_guard.h"
#include "corvane/core/routing/stack_router.h"

namespace corvane {

// The application's root router and its fixed route tree:
//   "/login" LoginRoute
//   "/" TarvoltRoute (tabs: clipboard, account, settings)
//       "" -> "clipboard"; "clipboard" ClipboardRoute; "snippets" SnippetsRoute (guarded);
//       "account" AccountRoute (guarded);
//       "settings" SettingsRouterRoute (nested): "" SettingsRoute, "ignored-apps"
//       IgnoredAppsRoute (guarded where the build has a sign-in)
//   "/clipboard/edit" ClipboardEditRoute (needs its arguments)
// Pages are registered by route name; a route without one shows an empty page
// holding its nested router. UI thread only.
class AppRouter : public StackRouter {
 public:
  explicit AppRouter(std::shared_ptr<AuthenticationGuard> guard,
                     std::shared_ptr<RouterShared> shared = std::make_shared<RouterShared>());

  static std::vector<RouteConfig> routeTree(const std::shared_ptr<AuthenticationGuard>& guard);

  void setPage(const std::string& routeName, PageBuilder builder);
  void setObservers(ObserversBuilder builder);
  const std::shared_ptr<AuthenticationGuard>& authenticationGuard() const { return guard_; }

 private:
  AppRouter(std::shared_ptr<AuthenticationGuard> guard, std::shared_ptr<RouterShared> shared,
            std::unique_ptr<std::vector<RouteConfig>> tree);

  std::shared_ptr<AuthenticationGuard> guard_;
  std::unique_ptr<std::vector<RouteConfig>> tree_;
};

// The process-wide router, made at its first use; its guard asks the
// locator's AuthCubit whether a user is signed in.
AppRouter& appRouter();

// Shows the home page's settings tab at a section. The settings route lives
// under that tab, so the whole path is named from the top of the tree.
QCoro::Task<bool> openSettingsSection(StackRouter& router, std::string section);

}  // namespace corvane
