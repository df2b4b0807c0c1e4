/*
 * Implements the stack router. Each push fills in default children and runs the guards of the
 * route and of every nested child through runGuards; only then does buildEntry build a RouteEntry,
 * which also creates and seeds any nested StackRouter or TabsRouter. Entries sit in entries_ in
 * the order shown, with their pages in one QStackedWidget, and the last entry is the visible one.
 * navigate hands names it does not know to the parent router, or pops back to a matching entry and
 * updates its children. Observers hear of each push and pop, and currentPath and currentChain read
 * the visible chain down through the nested routers.
 */
#include "corvane/core/routing/stack_router.h"

#include <QVBoxLayout>

#include "corvane/core/routing/route_match.h"
#include "corvane/core/routing/tabs_router.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {
// A page for a route without a builder of its own: it shows the nested
// router, if any.
QWidget* defaultPage(const RouteContext& ctx) {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  // buildEntry creates at most one of the two routers, so the page holds one view or none. Adding
  // a view to the layout reparents it into the page, which is why the router's destructor does not
  // delete that view.
  if (ctx.childStack) layout->addWidget(ctx.childStack->view());
  if (ctx.childTabs) layout->addWidget(ctx.childTabs->view());
  return page;
}

void notify(const std::vector<std::shared_ptr<RouteObserver>>& observers,
            const std::function<void(RouteObserver&)>& fn) {
  // Observers are called in the order the builder returned them.
  for (const auto& o : observers) fn(*o);
}
}  // namespace

// The special members are defined here, where tabs_router.h is included, because a std::unique_ptr
// member can only be destroyed or moved where its type is complete.
RouteEntry::RouteEntry() = default;
RouteEntry::RouteEntry(RouteEntry&&) noexcept = default;
RouteEntry& RouteEntry::operator=(RouteEntry&&) noexcept = default;
RouteEntry::~RouteEntry() {
  // The routers inside the page go first: their views live in it.
  childStack.reset();
  childTabs.reset();
}

// Guards run depth first: the route's own guards, then each child's, with each child looked up
// among its parent's children. Every guard gets the root router. An unknown name throws instead of
// returning false.
QCoro::Task<bool> runGuards(const std::vector<RouteConfig>* configs, PageRouteInfo route,
                            StackRouter* root) {
  const RouteConfig* config = findConfig(*configs, route.name);
  if (!config) throw RouterError("No route named \"" + route.name + "\"");
  for (const auto& guard : config->guards) {
    // Each guard gets a fresh resolver, so one guard's decision does not carry over to the next.
    NavigationResolver resolver(route);
    auto check = guard->onNavigation(resolver, *root);
    co_await std::move(check);
    // The first refusal ends the walk, and no later guard or child guard runs.
    if (!resolver.continues()) co_return false;
  }
  for (const auto& child : route.children) {
    auto next = runGuards(&config->children, child, root);
    const bool ok = co_await std::move(next);
    if (!ok) co_return false;
  }
  co_return true;
}

// Throws before building anything when the config requires arguments and none were given. The
// nested router is built and shown its first child before the page builder runs, so the builder's
// RouteContext can place the child's view.
RouteEntry buildEntry(const RouteConfig& config, PageRouteInfo route, StackRouter& owner) {
  if (config.requiresArgs && !route.args) {
    throw RouterError(route.name + " cannot be reached without its arguments");
  }
  // An empty path takes the config's path, so currentPath has a segment for this route.
  if (route.path.empty()) route.path = config.path;
  RouteEntry entry;
  if (config.childRouter == ChildRouter::stack) {
    // The nested stack shares RouterShared and has owner as its parent, so names it does not know
    // go up to owner and root() reaches the top router.
    entry.childStack = std::make_unique<StackRouter>(&config.children, owner.shared(), &owner);
    // showInitial runs no guards; on the push path runGuards has already checked the children.
    if (!route.children.empty()) entry.childStack->showInitial(route.children.front());
  } else if (config.childRouter == ChildRouter::tabs) {
    entry.childTabs = std::make_unique<TabsRouter>(&config, &owner);
    if (!route.children.empty()) entry.childTabs->showInitial(route.children.front());
  }
  entry.route = std::move(route);
  const RouteContext ctx{entry.route, owner, entry.childStack.get(), entry.childTabs.get()};
  const auto& pages = owner.shared()->pages;
  const auto it = pages.find(entry.route.name);
  // A registered but empty builder falls back to defaultPage, just as a missing one does.
  entry.page = it != pages.end() && it->second ? it->second(ctx) : defaultPage(ctx);
  // The page's object name is the route name, so the page can be found by name.
  entry.page->setObjectName(QString::fromStdString(entry.route.name));
  return entry;
}

// The view starts without a Qt parent; whoever places it reparents it.
StackRouter::StackRouter(const std::vector<RouteConfig>* routes,
                         std::shared_ptr<RouterShared> shared, StackRouter* parent)
    : routes_(routes), shared_(std::move(shared)), parent_(parent), view_(new QStackedWidget()) {}

// The observer list is built once and cached, so later changes to the builder are not seen. It is
// empty when there is no builder.
const std::vector<std::shared_ptr<RouteObserver>>& StackRouter::observers() {
  if (!observers_)
    observers_ =
        shared_->observers ? shared_->observers() : std::vector<std::shared_ptr<RouteObserver>>{};
  return *observers_;
}

StackRouter::~StackRouter() {
  // Entries are cleared first, so nested routers and pages go before the view is checked. The view
  // is deleted here only if nothing reparented it; otherwise its Qt parent owns it, and the
  // QPointer is null if it is already gone.
  entries_.clear();
  if (view_ && !view_->parent()) delete view_.data();
}

// Follows parent pointers up to the router that has no parent.
StackRouter& StackRouter::root() { return parent_ ? parent_->root() : *this; }

const PageRouteInfo* StackRouter::current() const {
  return entries_.empty() ? nullptr : &entries_.back().route;
}

void StackRouter::showInitial(const PageRouteInfo& route) { pushEntry(route); }

// Builds, shows and records the route without running guards. A missing config throws before the
// view changes.
void StackRouter::pushEntry(PageRouteInfo route) {
  const RouteConfig* config = findConfig(*routes_, route.name);
  if (!config) throw RouterError("No route named \"" + route.name + "\"");
  RouteEntry entry = buildEntry(*config, std::move(route), *this);
  view_->addWidget(entry.page);
  view_->setCurrentWidget(entry.page);
  // The previous top is copied before push_back, because push_back can reallocate entries_.
  const std::optional<PageRouteInfo> previous =
      entries_.empty() ? std::nullopt : std::optional(entries_.back().route);
  entries_.push_back(std::move(entry));
  const PageRouteInfo& shown = entries_.back().route;
  // Observers get the new top and the previous top, or null for the first page.
  notify(observers(), [&](RouteObserver& o) { o.didPush(shown, previous ? &*previous : nullptr); });
}

QCoro::Task<bool> StackRouter::push(PageRouteInfo route) {
  // Default children are filled in before the guards run, so the guards of those children run too.
  route = withDefaultChildren(*routes_, std::move(route));
  auto guards = runGuards(routes_, route, &root());
  const bool allowed = co_await std::move(guards);
  if (!allowed) co_return false;
  pushEntry(std::move(route));
  co_return true;
}

QCoro::Task<bool> StackRouter::replaceAll(PageRouteInfo route) {
  route = withDefaultChildren(*routes_, std::move(route));
  auto guards = runGuards(routes_, route, &root());
  const bool allowed = co_await std::move(guards);
  if (!allowed) co_return false;
  // The new entry is pushed first, so the view always has a current page. Example: with entries
  // [A, B] and new route C, entries_ becomes [A, B, C]; the loop moves out i = 0 and 1 (i + 1 <
  // 3), and the erase leaves [C].
  pushEntry(std::move(route));
  std::vector<RouteEntry> old;
  for (std::size_t i = 0; i + 1 < entries_.size(); ++i) old.push_back(std::move(entries_[i]));
  entries_.erase(entries_.begin(), entries_.end() - 1);
  for (RouteEntry& e : old) {
    // page is a QPointer and is null if Qt already deleted it. These removals send no didPop.
    if (!e.page) continue;
    markUnmounted(e.page);
    view_->removeWidget(e.page);
    e.page->hide();
    e.page->deleteLater();
  }
  co_return true;
}

QCoro::Task<bool> StackRouter::navigate(PageRouteInfo route) {
  // A name this level does not know goes to the parent; at the root it throws.
  if (!findConfig(*routes_, route.name)) {
    if (!parent_) throw RouterError("No route named \"" + route.name + "\"");
    auto up = parent_->navigate(std::move(route));
    co_return co_await std::move(up);
  }
  // An entry matches on name, arguments (both absent, or equal) and query parameters; path and
  // children are ignored.
  auto same = [&](const RouteEntry& e) {
    const bool sameArgs = (!e.route.args && !route.args) ||
                          (e.route.args && route.args && e.route.args->equals(*route.args));
    return e.route.name == route.name && sameArgs && e.route.queryParams == route.queryParams;
  };
  auto it = std::find_if(entries_.begin(), entries_.end(), same);
  // No matching entry means a normal push, guards included. Going back to an existing entry runs
  // no guards of its own.
  if (it == entries_.end()) {
    auto pushed = push(std::move(route));
    co_return co_await std::move(pushed);
  }
  // Only the first child is forwarded; the nested router runs that child's guards.
  if (!route.children.empty()) {
    const PageRouteInfo child = route.children.front();
    RouteEntry& entry = *it;
    if (entry.childTabs) {
      auto shown = entry.childTabs->navigate(child);
      if (!co_await std::move(shown)) co_return false;
    } else if (entry.childStack) {
      auto shown = entry.childStack->navigate(child);
      if (!co_await std::move(shown)) co_return false;
    }
  }
  // Back to the route: the pages above it go.
  const auto keep = static_cast<std::size_t>(std::find_if(entries_.begin(), entries_.end(), same) -
                                             entries_.begin()) +
                    1;
  while (entries_.size() > keep) popEntry();
  co_return true;
}

QCoro::Task<bool> StackRouter::navigatePath(std::string path) {
  // matchPath splits the path into routes and query; a path that matches nothing throws instead of
  // returning false.
  auto match = matchPath(*routes_, path);
  if (!match) throw RouterError("No route matches the path \"" + path + "\"");
  auto go = navigate(std::move(*match));
  co_return co_await std::move(go);
}

// The caller makes sure the stack is not empty. The entry is moved out before pop_back so its
// route is still there for didPop.
void StackRouter::popEntry() {
  RouteEntry popped = std::move(entries_.back());
  entries_.pop_back();
  if (popped.page) {
    markUnmounted(popped.page);
    view_->removeWidget(popped.page);
    popped.page->hide();
    // deleteLater keeps the page alive until control returns to the event loop.
    popped.page->deleteLater();
  }
  // now is null when the stack has become empty.
  const PageRouteInfo* now = current();
  if (!entries_.empty()) view_->setCurrentWidget(entries_.back().page);
  notify(observers(), [&](RouteObserver& o) { o.didPop(popped.route, now); });
}

bool StackRouter::pop() {
  // With one entry left pop refuses, so the stack keeps a page.
  if (!canPop()) return false;
  popEntry();
  return true;
}

// Tries the innermost router first: the top entry's child stack (recursively), or the active tab's
// child stack. Only then does this router pop. Returns false when nothing can pop.
bool StackRouter::popTop() {
  if (!entries_.empty()) {
    RouteEntry& top = entries_.back();
    if (top.childStack && top.childStack->popTop()) return true;
    if (top.childTabs && top.childTabs->activeIndex() >= 0) {
      auto& tab = top.childTabs->activeEntry();
      if (tab.childStack && tab.childStack->popTop()) return true;
    }
  }
  return pop();
}

namespace {
// Declared ahead because appendChain and appendRouter call each other.
void appendChain(const RouteEntry& e, std::vector<std::string>& names,
                 std::vector<std::string>& paths);

void appendRouter(const StackRouter* r, std::vector<std::string>& names,
                  std::vector<std::string>& paths) {
  // Only the top entry of a stack counts, since it is the visible page.
  if (r && !r->entries().empty()) appendChain(r->entries().back(), names, paths);
}

void appendChain(const RouteEntry& e, std::vector<std::string>& names,
                 std::vector<std::string>& paths) {
  names.push_back(e.route.name);
  paths.push_back(e.route.path);
  appendRouter(e.childStack.get(), names, paths);
  // A tabs router adds its active tab only; before any tab is shown its index is -1 and the chain
  // stops.
  if (e.childTabs && e.childTabs->activeIndex() >= 0) {
    appendChain(e.childTabs->activeEntry(), names, paths);
  }
}
}  // namespace

std::vector<std::string> StackRouter::currentChain() const {
  std::vector<std::string> names, paths;
  // Paths are collected along the way but dropped; only the names are returned.
  appendRouter(this, names, paths);
  return names;
}

std::string StackRouter::currentPath() const {
  std::vector<std::string> names, paths;
  appendRouter(this, names, paths);
  std::string out;
  for (const auto& p : paths) {
    // Each path is split on '/' with empty parts dropped, so "" or "/" adds nothing. Example:
    // paths "/", "settings", "privacy/" give "/settings/privacy".
    for (const QString& s : QString::fromStdString(p).split('/', Qt::SkipEmptyParts)) {
      out += "/" + s.toStdString();
    }
  }
  // A chain with no segments, or an empty stack, yields "/".
  return out.empty() ? "/" : out;
}

}  // namespace corvane
