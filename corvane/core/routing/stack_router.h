#pragma once

#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/routing/route_config.h"
#include "corvane/core/widgets/mounted.h"

namespace corvane {

class StackRouter;
class TabsRouter;

// One shown route: its page and the router inside it, if it has children.
struct RouteEntry {
  PageRouteInfo route;
  QPointer<QWidget> page;
  std::unique_ptr<StackRouter> childStack;
  std::unique_ptr<TabsRouter> childTabs;

  RouteEntry();
  RouteEntry(RouteEntry&&) noexcept;
  RouteEntry& operator=(RouteEntry&&) noexcept;
  ~RouteEntry();
};

// A stack of pages shown one at a time in a stacked widget: the root router
// and the nested settings router. Navigation runs the guards of every route
// it would show before it changes anything. UI thread only.
class StackRouter : public QObject {
  Q_OBJECT
 public:
  StackRouter(const std::vector<RouteConfig>* routes, std::shared_ptr<RouterShared> shared,
              StackRouter* parent = nullptr);
  ~StackRouter() override;

  // The widget the pages are shown in; the parent route's page (or, for the
  // root, the window) places it.
  QStackedWidget* view() const { return view_; }

  // Shows the route on top (with the children it names, or its default
  // ones). False when a guard refused.
  QCoro::Task<bool> push(PageRouteInfo route);
  // Goes back to the route when it is on the stack (updating its children),
  // else pushes it. A route this router does not know goes to the parent.
  QCoro::Task<bool> navigate(PageRouteInfo route);
  // An absolute path such as "/settings?section=privacy" (root only).
  QCoro::Task<bool> navigatePath(std::string path);
  // Replaces the whole stack with the route (its guards run first; false when
  // one refuses). The old pages are taken out and deleted later.
  QCoro::Task<bool> replaceAll(PageRouteInfo route);
  // Removes the top page; the last one stays.
  bool pop();
  // Pops the innermost router that can pop.
  bool popTop();
  bool canPop() const { return entries_.size() > 1; }

  const PageRouteInfo* current() const;
  const std::vector<RouteEntry>& entries() const { return entries_; }
  // The path of what is shown, down through the nested routers ("/clipboard").
  std::string currentPath() const;
  // The names of the shown routes, outermost first.
  std::vector<std::string> currentChain() const;

  StackRouter* parentRouter() const { return parent_; }
  StackRouter& root();
  const std::vector<RouteConfig>& routes() const { return *routes_; }
  const std::shared_ptr<RouterShared>& shared() const { return shared_; }
  // The navigator's observers, asked of the router's builder at first use.
  const std::vector<std::shared_ptr<RouteObserver>>& observers();

  // Shows a route whose guards already passed (a nested router's first page).
  void showInitial(const PageRouteInfo& route);

 private:
  friend class TabsRouter;
  void pushEntry(PageRouteInfo route);
  void popEntry();

  const std::vector<RouteConfig>* routes_;
  std::shared_ptr<RouterShared> shared_;
  StackRouter* parent_;
  QPointer<QStackedWidget> view_;
  std::vector<RouteEntry> entries_;
  std::optional<std::vector<std::shared_ptr<RouteObserver>>> observers_;
};

// Runs the guards of route (among configs) and of its children, in order;
// false at the first refusal.
QCoro::Task<bool> runGuards(const std::vector<RouteConfig>* configs, PageRouteInfo route,
                            StackRouter* root);
// Builds a route's page and its child router.
RouteEntry buildEntry(const RouteConfig& config, PageRouteInfo route, StackRouter& owner);

}  // namespace corvane
