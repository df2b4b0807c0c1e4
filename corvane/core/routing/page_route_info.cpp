/*
 * Defines route equality, the settings route arguments and the factories that build each named
 * route. Routes compare by name, arguments, query parameters and children, never by the path the
 * router sets.
 */
#include "corvane/core/routing/page_route_info.h"

#include <functional>

namespace corvane {

bool PageRouteInfo::operator==(const PageRouteInfo& other) const {
  // Two argument-less routes are equal here; one with and one without arguments are not; otherwise
  // equals decides.
  const bool sameArgs = (!args && !other.args) || (args && other.args && args->equals(*other.args));
  return name == other.name && sameArgs && queryParams == other.queryParams &&
         children == other.children;
}

bool SettingsRouteArgs::equals(const RouteArgs& other) const {
  // The cast makes arguments of another type unequal; key is ignored, so routes differing only in
  // key compare equal.
  const auto* o = dynamic_cast<const SettingsRouteArgs*>(&other);
  return o && o->section == section;
}

std::size_t SettingsRouteArgs::hash() const { return std::hash<std::string>()(section); }

std::string SettingsRouteArgs::toString() const {
  return "SettingsRouteArgs{key: " + key.value_or("null") + ", section: " + section + "}";
}

namespace {
PageRouteInfo named(const char* name, std::vector<PageRouteInfo> children = {}) {
  PageRouteInfo r;
  r.name = name;
  r.children = std::move(children);
  return r;
}
}  // namespace

PageRouteInfo LoginRoute() { return named(route_names::kLogin); }
PageRouteInfo TarvoltRoute(std::vector<PageRouteInfo> children) {
  return named(route_names::kTarvolt, std::move(children));
}
PageRouteInfo ClipboardRoute() { return named(route_names::kClipboard); }
PageRouteInfo SnippetsRoute() { return named(route_names::kSnippets); }
PageRouteInfo AccountRoute() { return named(route_names::kAccount); }
PageRouteInfo SettingsRouterRoute(std::vector<PageRouteInfo> children) {
  return named(route_names::kSettingsRouter, std::move(children));
}
PageRouteInfo SettingsRoute(std::optional<std::string> key, std::string section) {
  PageRouteInfo r = named(route_names::kSettings);
  // The section goes into the query parameters as well as the arguments, so settingsSectionOf
  // finds it either way.
  r.queryParams = {{"section", section}};
  r.args = std::make_shared<SettingsRouteArgs>(std::move(key), std::move(section));
  return r;
}
PageRouteInfo IgnoredAppsRoute() { return named(route_names::kIgnoredApps); }
std::string settingsSectionOf(const PageRouteInfo& route) {
  if (const auto* a = route.argsAs<SettingsRouteArgs>()) return a->section;
  const auto it = route.queryParams.find("section");
  // For example, a route with no arguments and no "section" parameter opens at "usage".
  return it != route.queryParams.end() ? it->second : "usage";
}

}  // namespace corvane
