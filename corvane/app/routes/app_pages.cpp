/*
 * Registers the home page's builder and hands the settings and clipboard pages to their own
 * registration functions, all on the same router.
 */
#include "corvane/app/routes/app_pages.h"

#include "corvane/app/routes/app_router.h"
#include "corvane/app/routes/clipboard_pages.h"
#include "corvane/app/routes/settings_pages.h"
#include "corvane/app/view/tarvolt_page.h"

namespace corvane {

void registerAppPages(AppRouter& router) {
  router.setPage(route_names::kTarvolt, [](const RouteContext& ctx) -> QWidget* {
    return new TarvoltPage(ctx.childTabs, ctx.router);
  });
  registerSettingsPages(router);
  registerClipboardPages(router);
}

}  // namespace corvane
