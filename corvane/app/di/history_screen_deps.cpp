/*
 * Builds the history screen's dependencies from the process-wide service locator and the given
 * router. Most fields are shared instances resolved from the locator. The rest are closures: one
 * opens URLs through a single Qt opener, one writes plain text to the system clipboard, and the
 * navigation ones act on the router's root. The storage health holder is optional and set only
 * when it is registered. The navigation closures keep a raw pointer to the root router, so that
 * router must outlive the returned struct.
 */
#include "corvane/features/clipboard/presentation/pages/history_screen_deps.h"

#include <QClipboard>
#include <QGuiApplication>

#include "corvane/app/routes/app_router.h"
#include "corvane/app/routes/clipboard_edit_route.h"
#include "corvane/core/routing/page_route_info.h"
#include "corvane/core/services/share_service/share_service.h"
#include "corvane/core/services/syntax_highlighter/syntax_highlighter.h"
#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/core/storage/storage_health_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"
#include "platform/link_preview/link_metadata_fetcher.h"
#include "platform/url_launcher/qt_url_opener.h"

namespace corvane {

HistoryScreenDeps HistoryScreenDeps::fromLocator(StackRouter& router) {
  auto& locator = foundation::getIt();
  HistoryScreenDeps d;
  d.clipboard = locator.get<ClipboardCubit>();
  d.search = locator.get<SearchCubit>();
  d.detail = locator.get<ClipboardDetailCubit>();
  d.settings = locator.get<SettingsCubit>();
  d.window = locator.get<WindowController>();
  d.share = locator.get<ShareService>();
  d.links = locator.get<platform::LinkMetadataFetcher>();
  d.highlighter = locator.get<SyntaxHighlighter>();
  // Checking first means d.storage keeps its default value when StorageHealthCubit is not
  // registered, instead of calling get on a type the locator does not hold.
  if (locator.isRegistered<StorageHealthCubit>()) d.storage = locator.get<StorageHealthCubit>();
  // One opener is made for each fromLocator call and is held by shared_ptr, so every copy of this
  // closure uses that same opener.
  d.openUrl = [opener = std::make_shared<platform::QtUrlOpener>()](QUrl url) {
    return opener->openUrl(std::move(url));
  };
  d.writePlainText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
  d.clock = router.shared()->clock;
  // The three navigation closures capture the router returned by root(), not the router passed in.
  // Editing, settings and back therefore act on that top-level stack.
  StackRouter* root = &router.root();
  d.openEditor = [root](const ClipboardItem& item) {
    // The push task is handed to detach with a description and a tag, so the closure returns
    // without waiting for the route to open.
    foundation::detach(root->push(ClipboardEditRoute(item)), "Opening the edit screen",
                       "ClipboardContextMenu");
  };
  d.openHistorySettings = [root] {
    foundation::detach(openSettingsSection(*root, "history"), "Opening the history settings",
                       "ClipboardView");
  };
  d.goBack = [root] { root->popTop(); };
  return d;
}

}  // namespace corvane
