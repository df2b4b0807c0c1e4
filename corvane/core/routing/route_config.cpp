/*
 * Gives RouteObserver's hooks empty bodies, so an observer overrides only the events it needs.
 */
#include "corvane/core/routing/route_config.h"

namespace corvane {

void RouteObserver::didPush(const PageRouteInfo&, const PageRouteInfo*) {}
void RouteObserver::didPop(const PageRouteInfo&, const PageRouteInfo*) {}
void RouteObserver::didInitTabRoute(const PageRouteInfo&, const PageRouteInfo*) {}
void RouteObserver::didChangeTabRoute(const PageRouteInfo&, const PageRouteInfo&) {}

}  // namespace corvane
