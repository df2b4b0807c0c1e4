/*
 * Builds the root route tree, the process-wide router, and navigation to a settings section. The
 * public constructor makes the tree once and keeps it in tree_. StackRouter receives the tree's
 * heap address, which stays valid after the unique_ptr moves into the member. Page and observer
 * builders live in the router's shared state.
 */
#include "corvane/app/routes/app_router.h"

#include "corvane/core/routing/tabs_router.h"
#include "corvane/features/settings/presentation/pages/settings_view.h"

namespace corvane {

namespace rn = route_names;

namespace {
using Guards = std::vector<std::shared_ptr<RouteGuard>>;

RouteConfig route(std::string path, std::string name, Guards guards = {}) {
  RouteConfig c;
  c.path = std::move(path);
  c.name = std::move(name);
  c.guards = std::move(guards);
  return c;
}

RouteConfig redirect(std::string path, std::string to) {
  RouteConfig c;
  c.path = std::move(path);
  c.redirectTo = std::move(to);
  return c;
}
}  // namespace

std::vector<RouteConfig> AppRouter::routeTree(const std::shared_ptr<AuthenticationGuard>& guard) {
  // Only "snippets" and "account" take the guard itself. "ignored-apps" takes the guard's
  // openWithoutSignIn, and every other route has no guard.
  const Guards guarded{guard};
  RouteConfig settings = route("settings", rn::kSettingsRouter);
  settings.childRouter = ChildRouter::stack;
  settings.children = {route("", rn::kSettings),
                       route("ignored-apps", rn::kIgnoredApps, {guard->openWithoutSignIn()})};

  RouteConfig home = route("/", rn::kTarvolt);
  home.childRouter = ChildRouter::tabs;
  home.children = {redirect("", "clipboard"), route("clipboard", rn::kClipboard),
                   route("snippets", rn::kSnippets, guarded),
                   route("account", rn::kAccount, guarded), std::move(settings)};
  // The tabs are clipboard, account and settings, in that order; the settings tab starts at its
  // root SettingsRoute.
  home.tabs = {ClipboardRoute(), AccountRoute(), SettingsRouterRoute({SettingsRoute()})};

  RouteConfig edit = route("/clipboard/edit", rn::kClipboardEdit);
  edit.requiresArgs = true;
  return {route("/login", rn::kLogin), std::move(home), std::move(edit)};
}

AppRouter::AppRouter(std::shared_ptr<AuthenticationGuard> guard,
                     std::shared_ptr<RouterShared> shared)
    : AppRouter(guard, std::move(shared),
                std::make_unique<std::vector<RouteConfig>>(routeTree(guard))) {}

// tree.get() is read for the base, which is initialized first. Only afterwards does tree move into
// tree_, and a unique_ptr move keeps the address, so the base's pointer stays valid.
AppRouter::AppRouter(std::shared_ptr<AuthenticationGuard> guard,
                     std::shared_ptr<RouterShared> shared,
                     std::unique_ptr<std::vector<RouteConfig>> tree)
    : StackRouter(tree.get(), std::move(shared)),
      guard_(std::move(guard)),
      tree_(std::move(tree)) {}

void AppRouter::setPage(const std::string& routeName, PageBuilder builder) {
  // Calling this again with the same route name replaces the builder.
  shared()->pages[routeName] = std::move(builder);
}

void AppRouter::setObservers(ObserversBuilder builder) { shared()->observers = std::move(builder); }

namespace {
// The settings view on top of the settings tab, if that tab is shown.
SettingsView* shownSettingsView(StackRouter& root) {
  // Walks from the root's top entry to its tabs, then to the active tab's stack. An empty or
  // missing level gives null, as does a top page that is not a SettingsView.
  if (root.entries().empty() || !root.entries().back().childTabs) return nullptr;
  TabsRouter& tabs = *root.entries().back().childTabs;
  if (tabs.activeIndex() < 0 || !tabs.activeEntry().childStack) return nullptr;
  const auto& stack = tabs.activeEntry().childStack->entries();
  return stack.empty() ? nullptr : qobject_cast<SettingsView*>(stack.back().page.data());
}
}  // namespace

QCoro::Task<bool> openSettingsSection(StackRouter& router, std::string section) {
  StackRouter& root = router.root();
  auto shown =
      root.navigate(TarvoltRoute({SettingsRouterRoute({SettingsRoute(std::nullopt, section)})}));
  const bool reached = co_await std::move(shown);
  // A view already built for that section is shown as it was left: open the section again.
  if (reached)
    if (SettingsView* view = shownSettingsView(root)) view->reveal(std::move(section));
  // When navigation does not reach the section, false is returned and no view is touched.
  co_return reached;
}

// The static is set on the first call, which is when AuthenticationGuard::fromLocator runs, so the
// locator must be ready before anything first asks for the router.
AppRouter& appRouter() {
  // Never destroyed: pages may hold it until the process ends.
  static AppRouter* router = new AppRouter(AuthenticationGuard::fromLocator());
  return *router;
}

}  // namespace corvane
