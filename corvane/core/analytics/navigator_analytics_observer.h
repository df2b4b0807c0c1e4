#pragma once

#include <optional>
#include <string>

#include "corvane/core/routing/route_config.h"

namespace corvane {

// Reports screens to analytics as routes and tabs come and go: the entered
// route's name, then the exited one's, each without a trailing "Route". A
// route without a name (a dialog) reports nothing of its own.
class NavigatorAnalyticsObserver : public RouteObserver {
 public:
  void didPush(const PageRouteInfo& route, const PageRouteInfo* previous) override;
  void didPop(const PageRouteInfo& route, const PageRouteInfo* previous) override;
  void didInitTabRoute(const PageRouteInfo& tab, const PageRouteInfo* previous) override;
  void didChangeTabRoute(const PageRouteInfo& tab, const PageRouteInfo& previous) override;

  // "LoginRoute" -> "Login": one "Route" removed at the very end.
  static std::string adjustName(const std::string& name);

 private:
  static void logScreenView(const PageRouteInfo* entered, const PageRouteInfo* exited);
};

}  // namespace corvane
