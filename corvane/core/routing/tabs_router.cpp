/*
 * Tab switching for a page whose config declares tabs. The constructor records one entry per
 * declared tab, with its default children but no page; show builds a tab's page the first time it
 * is displayed, through buildEntry, and keeps it in the stacked widget from then on.
 * setActiveIndex and navigate run guards before calling show, while showInitial relies on guards
 * its caller already ran. Nested routers built for tabs take owner_ as their parent, and owner_'s
 * RouterShared supplies the clock and the observers.
 */
#include "corvane/core/routing/tabs_router.h"

#include "corvane/core/routing/route_match.h"
#include "corvane/core/widgets/clock_animation.h"
#include "corvane/core/widgets/transition_overlay.h"

namespace corvane {

TabsRouter::TabsRouter(const RouteConfig* config, StackRouter* owner)
    : config_(config), owner_(owner), view_(new QStackedWidget()) {
  // tabs_ follows the config's tab order, so a tab's index is its position there.
  for (const auto& tab : config_->tabs) {
    RouteEntry e;
    e.route = withDefaultChildren(config_->children, tab);
    tabs_.push_back(std::move(e));
  }
}

// The observer list is built from owner_'s builder once and cached.
const std::vector<std::shared_ptr<RouteObserver>>& TabsRouter::observers() {
  const auto& builder = owner_->shared()->observers;
  if (!observers_) observers_ = builder ? builder() : std::vector<std::shared_ptr<RouteObserver>>{};
  return *observers_;
}

TabsRouter::~TabsRouter() {
  tabs_.clear();
  // The view is deleted only if no page took it as a child.
  if (view_ && !view_->parent()) delete view_.data();
}

// Declared tabs match first. A child route that is not a tab is appended once and found by the
// loop on later calls. An unknown name gives -1.
int TabsRouter::indexOf(const std::string& name) {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].route.name == name) return static_cast<int>(i);
  }
  // A child that is not one of the tabs becomes one more page kept alive.
  if (!findConfig(config_->children, name)) return -1;
  RouteEntry e;
  e.route.name = name;
  tabs_.push_back(std::move(e));
  return static_cast<int>(tabs_.size()) - 1;
}

void TabsRouter::showInitial(const PageRouteInfo& route) {
  const int index = indexOf(route.name);
  if (index < 0) throw RouterError("No tab named \"" + route.name + "\"");
  show(index, route);
}

void TabsRouter::show(int index, std::optional<PageRouteInfo> children) {
  RouteEntry& tab = tabs_[static_cast<std::size_t>(index)];
  if (!tab.page) {
    // A given route is used only when the page is first built; the stored route is then replaced
    // by the built entry's.
    PageRouteInfo route = children ? *children : tab.route;
    route = withDefaultChildren(config_->children, route);
    const RouteConfig* config = findConfig(config_->children, route.name);
    if (!config) throw RouterError("No route named \"" + route.name + "\"");
    tab = buildEntry(*config, std::move(route), *owner_);
    view_->addWidget(tab.page);
    children.reset();
  }
  const int previous = active_;
  // Showing the active tab returns after any building, with no animation and no observer call.
  if (previous == index) return;
  QPixmap before;
  // Animates only when a tab was already shown and the view is visible with a non-empty size. The
  // old image is grabbed before the switch.
  const bool animate = previous >= 0 && view_->isVisible() && !view_->size().isEmpty();
  if (animate) before = view_->currentWidget()->grab();
  active_ = index;
  view_->setCurrentWidget(tab.page);
  if (animate) {
    // Resizing first makes the grab of a page never shown before come out at the final size.
    tab.page->resize(view_->size());
    TransitionOverlay::slide(view_, before, tab.page->grab(), index > previous,
                             owner_->shared()->clock, kTransition, easeCurve());
  }
  const PageRouteInfo& shown = tab.route;
  for (const auto& o : observers()) {
    // The first display sends didInitTabRoute with no previous route; later switches send
    // didChangeTabRoute with the previous tab's route.
    if (previous < 0) {
      o->didInitTabRoute(shown, nullptr);
    } else {
      o->didChangeTabRoute(shown, tabs_[static_cast<std::size_t>(previous)].route);
    }
  }
}

QCoro::Task<bool> TabsRouter::setActiveIndex(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) {
    throw RouterError("No tab at index " + std::to_string(index));
  }
  // An index out of range throws; the active index returns true without running guards.
  if (index == active_) co_return true;
  auto guards =
      runGuards(&config_->children, tabs_[static_cast<std::size_t>(index)].route, &owner_->root());
  if (!co_await std::move(guards)) co_return false;
  show(index, std::nullopt);
  co_return true;
}

QCoro::Task<bool> TabsRouter::navigate(PageRouteInfo route) {
  const int index = indexOf(route.name);
  if (index < 0) throw RouterError("No tab named \"" + route.name + "\"");
  route = withDefaultChildren(config_->children, std::move(route));
  auto guards = runGuards(&config_->children, route, &owner_->root());
  if (!co_await std::move(guards)) co_return false;
  RouteEntry& tab = tabs_[static_cast<std::size_t>(index)];
  // show ignores the children of an already built tab, so they are sent on to its child stack; a
  // newly built tab already got them through buildEntry.
  const bool built = static_cast<bool>(tab.page);
  show(index, route);
  if (built && !route.children.empty() && tab.childStack) {
    auto inner = tab.childStack->navigate(route.children.front());
    co_return co_await std::move(inner);
  }
  co_return true;
}

}  // namespace corvane
