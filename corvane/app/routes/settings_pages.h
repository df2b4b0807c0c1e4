#pragma once

namespace corvane {

class AppRouter;

// The pages of the settings area, the login screen and the account screen:
// SettingsRouterRoute (the nested router's view), SettingsRoute (at its
// section), IgnoredAppsRoute, LoginRoute and AccountRoute. UI thread only.
void registerSettingsPages(AppRouter& router);

}  // namespace corvane
