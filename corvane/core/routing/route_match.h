#pragma once

#include <optional>
#include <string>
#include <vector>

#include "corvane/core/routing/route_config.h"

namespace corvane {

// The route a path names, with its chain of children; the query parameters
// go to the deepest route. Nothing when no route matches.
std::optional<PageRouteInfo> matchPath(const std::vector<RouteConfig>& routes,
                                       const std::string& path);
// The config of a route name among siblings.
const RouteConfig* findConfig(const std::vector<RouteConfig>& routes, const std::string& name);
// Fills in the children a route opens with when none are given: a stack's
// empty-path child (after redirects), a tabs router's first tab.
PageRouteInfo withDefaultChildren(const std::vector<RouteConfig>& routes, PageRouteInfo route);

}  // namespace corvane
