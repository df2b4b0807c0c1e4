#pragma once

#include <QObject>
#include <QPointer>
#include <QStackedWidget>

#include "corvane/core/routing/stack_router.h"

namespace corvane {

// The tabs of a page: each tab's page is built when first shown and kept
// alive in a stacked widget; switching slides between them over 300 ms with
// the "ease" curve. UI thread only.
class TabsRouter : public QObject {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kTransition = std::chrono::milliseconds(300);

  TabsRouter(const RouteConfig* config, StackRouter* owner);
  ~TabsRouter() override;

  QStackedWidget* view() const { return view_; }
  const std::vector<RouteEntry>& tabs() const { return tabs_; }
  int activeIndex() const { return active_; }
  const PageRouteInfo& activeRoute() const {
    return tabs_[static_cast<std::size_t>(active_)].route;
  }
  RouteEntry& activeEntry() { return tabs_[static_cast<std::size_t>(active_)]; }
  const RouteEntry& activeEntry() const { return tabs_[static_cast<std::size_t>(active_)]; }

  // False when the tab's guard refused; the shown tab then stays.
  QCoro::Task<bool> setActiveIndex(int index);
  // Shows the tab of that name (with its children).
  QCoro::Task<bool> navigate(PageRouteInfo route);

  // Shows the first tab (guards already passed).
  void showInitial(const PageRouteInfo& route);
  const std::vector<std::shared_ptr<RouteObserver>>& observers();

 private:
  int indexOf(const std::string& name);
  void show(int index, std::optional<PageRouteInfo> children);

  const RouteConfig* config_;
  StackRouter* owner_;
  QPointer<QStackedWidget> view_;
  std::vector<RouteEntry> tabs_;
  int active_ = -1;
  std::optional<std::vector<std::shared_ptr<RouteObserver>>> observers_;
};

}  // namespace corvane
