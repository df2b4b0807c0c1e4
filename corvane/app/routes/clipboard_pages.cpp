/*
 * Binds three route names to page factories on the router. Each factory runs whenever the router
 * builds that page and returns a fresh widget. The history page and the edit page take their state
 * holders from the locator, reached through the router in the context.
 */
#include "corvane/app/routes/clipboard_pages.h"

#include "corvane/app/routes/app_router.h"
#include "corvane/app/routes/clipboard_edit_route.h"
#include "corvane/core/routing/page_route_info.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_edit_page.h"
#include "corvane/features/clipboard/presentation/pages/clipboard_view.h"

namespace corvane {

void registerClipboardPages(AppRouter& router) {
  router.setPage(route_names::kClipboard, [](const RouteContext& context) {
    return buildClipboardPage(HistoryScreenDeps::fromLocator(context.router));
  });
  router.setPage(route_names::kSnippets, [](const RouteContext&) { return new SnippetsPage(); });
  router.setPage(route_names::kClipboardEdit, [](const RouteContext& context) -> QWidget* {
    // The args are recovered with dynamic_cast. When they are absent or of another type, the edit
    // page opens on an empty item instead of failing.
    const auto* args = dynamic_cast<const ClipboardEditRouteArgs*>(context.route.args.get());
    ClipboardItem item = args ? args->clipboardItem : ClipboardItem::empty();
    return new ClipboardEditPage(std::move(item), HistoryScreenDeps::fromLocator(context.router));
  });
}

}  // namespace corvane
