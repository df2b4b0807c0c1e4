#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The arguments a route carries to its page.
class RouteArgs {
 public:
  virtual ~RouteArgs() = default;
  virtual bool equals(const RouteArgs& other) const = 0;
  virtual std::size_t hash() const = 0;
  virtual std::string toString() const = 0;
};

// A route to navigate to: its name (the analytics screen name too), its
// arguments, query parameters and, for a route with children, the child
// route to open inside it.
struct PageRouteInfo {
  std::string name;
  std::shared_ptr<const RouteArgs> args;
  std::map<std::string, std::string> queryParams;
  std::vector<PageRouteInfo> children;
  // The path segment it was reached by (set by the router).
  std::string path;

  template <typename A>
  const A* argsAs() const {
    return dynamic_cast<const A*>(args.get());
  }
  bool operator==(const PageRouteInfo& other) const;
};

// Arguments of the settings page; equal when the sections are.
struct SettingsRouteArgs : RouteArgs {
  std::optional<std::string> key;
  std::string section = "usage";

  SettingsRouteArgs(std::optional<std::string> k, std::string s)
      : key(std::move(k)), section(std::move(s)) {}
  bool equals(const RouteArgs& other) const override;
  std::size_t hash() const override;
  std::string toString() const override;
};

// The routes of the application, by name.
namespace route_names {
inline constexpr const char* kLogin = "LoginRoute";
inline constexpr const char* kTarvolt = "TarvoltRoute";
inline constexpr const char* kClipboard = "ClipboardRoute";
inline constexpr const char* kSnippets = "SnippetsRoute";
inline constexpr const char* kAccount = "AccountRoute";
inline constexpr const char* kSettingsRouter = "SettingsRouterRoute";
inline constexpr const char* kSettings = "SettingsRoute";
inline constexpr const char* kIgnoredApps = "IgnoredAppsRoute";
inline constexpr const char* kClipboardEdit = "ClipboardEditRoute";
}  // namespace route_names

PageRouteInfo LoginRoute();
PageRouteInfo TarvoltRoute(std::vector<PageRouteInfo> children = {});
PageRouteInfo ClipboardRoute();
PageRouteInfo SnippetsRoute();
PageRouteInfo AccountRoute();
PageRouteInfo SettingsRouterRoute(std::vector<PageRouteInfo> children = {});
PageRouteInfo SettingsRoute(std::optional<std::string> key = std::nullopt,
                            std::string section = "usage");
PageRouteInfo IgnoredAppsRoute();

// The section a settings page opens at: its arguments', else the query
// parameter "section", else "usage".
std::string settingsSectionOf(const PageRouteInfo& route);

}  // namespace corvane
