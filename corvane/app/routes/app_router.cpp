#include "corvane/app/routes/app_router.h"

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
  const Guards guarded{guard};
  RouteConfig settings = route("settings", rn::kSettingsRouter);
  settings.childRouter = ChildRouter::stack;
  settings.children = {route("", rn::kSettings), route("ignored-apps", rn::kIgnoredApps, guarded)};

  RouteConfig home = route("/", rn::kTarvolt);
  home.childRouter = ChildRouter::tabs;
  home.children = {redirect("", "clipboard"), route("clipboard", rn::kClipboard),
                   route("snippets", rn::kSnippets, guarded),
                   route("account", rn::kAccount, guarded), std::move(settings)};
  home.tabs = {ClipboardRoute(), AccountRoute(), SettingsRouterRoute({SettingsRoute()})};

  RouteConfig edit = route("/clipboard/edit", rn::kClipboardEdit);
  edit.requiresArgs = true;
  return {route("/login", rn::kLogin), std::move(home), std::move(edit)};
}

AppRouter::AppRouter(std::shared_ptr<AuthenticationGuard> guard,
                     std::shared_ptr<RouterShared> shared)
    : AppRouter(guard, std::move(shared),
                std::make_unique<std::vector<RouteConfig>>(routeTree(guard))) {}

AppRouter::AppRouter(std::shared_ptr<AuthenticationGuard> guard,
                     std::shared_ptr<RouterShared> shared,
                     std::unique_ptr<std::vector<RouteConfig>> tree)
    : StackRouter(tree.get(), std::move(shared)),
      guard_(std::move(guard)),
      tree_(std::move(tree)) {}

void AppRouter::setPage(const std::string& routeName, PageBuilder builder) {
  shared()->pages[routeName] = std::move(builder);
}

void AppRouter::setObservers(ObserversBuilder builder) { shared()->observers = std::move(builder); }

QCoro::Task<bool> openSettingsSection(StackRouter& router, std::string section) {
  auto shown = router.root().navigate(
      TarvoltRoute({SettingsRouterRoute({SettingsRoute(std::nullopt, std::move(section))})}));
  co_return co_await std::move(shown);
}

AppRouter& appRouter() {
  // Never destroyed: pages may hold it until the process ends.
  static AppRouter* router = new AppRouter(AuthenticationGuard::fromLocator());
  return *router;
}

}  // namespace corvane
