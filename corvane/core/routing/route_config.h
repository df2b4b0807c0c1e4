#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "corvane/core/routing/page_route_info.h"
#include "foundation/async/clock.h"
#include "foundation/errors/exception.h"

namespace corvane {

class StackRouter;
class TabsRouter;

// A navigation the router cannot carry out (an unknown route or path, a
// route reached without the arguments it needs).
class RouterError : public foundation::Exception {
 public:
  using foundation::Exception::Exception;
};

// The pending navigation a guard decides on.
class NavigationResolver {
 public:
  explicit NavigationResolver(PageRouteInfo route) : route_(std::move(route)) {}
  const PageRouteInfo& route() const { return route_; }
  // Lets the navigation continue, or refuses it.
  void next(bool continueNavigation = true) {
    resolved_ = true;
    continue_ = continueNavigation;
  }
  bool isResolved() const { return resolved_; }
  bool continues() const { return resolved_ && continue_; }

 private:
  PageRouteInfo route_;
  bool resolved_ = false;
  bool continue_ = false;
};

// Runs before a guarded route is shown; a guard that returns without
// resolving refuses.
class RouteGuard {
 public:
  virtual ~RouteGuard() = default;
  virtual QCoro::Task<void> onNavigation(NavigationResolver& resolver, StackRouter& router) = 0;
};

// What a navigator tells its observers. The plain observer does nothing.
class RouteObserver {
 public:
  virtual ~RouteObserver() = default;
  virtual void didPush(const PageRouteInfo& route, const PageRouteInfo* previous);
  virtual void didPop(const PageRouteInfo& route, const PageRouteInfo* previous);
  virtual void didInitTabRoute(const PageRouteInfo& tab, const PageRouteInfo* previous);
  virtual void didChangeTabRoute(const PageRouteInfo& tab, const PageRouteInfo& previous);
};

enum class ChildRouter { none, stack, tabs };

// One node of the route tree. Paths are relative to the parent's.
struct RouteConfig {
  std::string path;
  std::string name;  // empty for a redirect
  std::vector<std::shared_ptr<RouteGuard>> guards;
  std::optional<std::string> redirectTo;
  bool requiresArgs = false;
  ChildRouter childRouter = ChildRouter::none;
  std::vector<RouteConfig> children;
  // For a tabs router: the tab routes, in order (each a child of this route).
  std::vector<PageRouteInfo> tabs;
};

// What a page builder gets: the route and, for a route with children, the
// router its page shows (its view goes into the page's layout).
struct RouteContext {
  const PageRouteInfo& route;
  StackRouter& router;
  StackRouter* childStack = nullptr;
  TabsRouter* childTabs = nullptr;
};

using PageBuilder = std::function<QWidget*(const RouteContext&)>;
using ObserversBuilder = std::function<std::vector<std::shared_ptr<RouteObserver>>()>;

// What every navigator of one router tree shares.
struct RouterShared {
  std::map<std::string, PageBuilder> pages;
  ObserversBuilder observers;
  std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
};

}  // namespace corvane
