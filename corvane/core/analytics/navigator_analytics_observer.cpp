/*
 * Turns router callbacks into screen_entered and screen_exited analytics events. Each callback
 * first lets the base observer run, then logScreenView reports the route now shown and the one it
 * replaced.
 */
#include "corvane/core/analytics/navigator_analytics_observer.h"

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"

namespace corvane {

std::string NavigatorAnalyticsObserver::adjustName(const std::string& name) {
  static const std::string suffix = "Route";
  // The match is case-sensitive, so "Loginroute" is left unchanged.
  if (name.size() >= suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

void NavigatorAnalyticsObserver::logScreenView(const PageRouteInfo* entered,
                                               const PageRouteInfo* exited) {
  const auto report = [](std::string_view event, const PageRouteInfo* route) {
    // A null route, such as the missing previous route on the first push, reports nothing.
    if (!route || route->name.empty()) return;
    Analytics::log(std::string(event), foundation::Json{{"screen_name", adjustName(route->name)}});
  };
  report(analytics_events::kScreenEntered, entered);
  report(analytics_events::kScreenExited, exited);
}

void NavigatorAnalyticsObserver::didPush(const PageRouteInfo& route,
                                         const PageRouteInfo* previous) {
  RouteObserver::didPush(route, previous);
  logScreenView(&route, previous);
}

void NavigatorAnalyticsObserver::didPop(const PageRouteInfo& route, const PageRouteInfo* previous) {
  RouteObserver::didPop(route, previous);
  // On pop, the route underneath becomes the entered screen and the popped route the exited one,
  // so the arguments are swapped.
  logScreenView(previous, &route);
}

void NavigatorAnalyticsObserver::didInitTabRoute(const PageRouteInfo& tab,
                                                 const PageRouteInfo* previous) {
  RouteObserver::didInitTabRoute(tab, previous);
  logScreenView(&tab, previous);
}

void NavigatorAnalyticsObserver::didChangeTabRoute(const PageRouteInfo& tab,
                                                   const PageRouteInfo& previous) {
  RouteObserver::didChangeTabRoute(tab, previous);
  // A tab change always has a previous tab, so both events are sent when both tabs have names.
  logScreenView(&tab, &previous);
}

}  // namespace corvane
