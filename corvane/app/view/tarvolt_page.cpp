/*
 * Builds the home page. It first makes sure the history's state holders exist in the locator. It
 * then lays out the sidebar, a one-pixel divider and the tabs router's view in a row, and wraps
 * that row in AppSideEffectsListener so every feature's side effects are attached to it.
 */
#include "corvane/app/view/tarvolt_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>

#include "corvane/app/sidebar/presentation/sidebar_cubit.h"
#include "corvane/app/sidebar/presentation/widgets/sidebar.h"
#include "corvane/app/view/app_side_effects_listener.h"
#include "corvane/core/routing/tabs_router.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "foundation/di/service_locator.h"

namespace corvane {

TarvoltPage::TarvoltPage(TabsRouter* tabs, StackRouter& router, QWidget* parent) : QWidget(parent) {
  setObjectName("TarvoltPage");
  // The history's state holders, in their order (the locator keeps them).
  auto& locator = foundation::getIt();
  locator.get<ClipboardCubit>();
  locator.get<ClipboardDetailCubit>();
  locator.get<SearchCubit>();
  locator.get<SidebarCubit>();
  setThemeRole(this, "page");
  auto* row = new QWidget();
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  // The sidebar gets the tabs and the stack router from its deps, so its views navigate through
  // the router that shows this page.
  rowLayout->addWidget(new Sidebar(Sidebar::Deps::fromLocator(tabs, router), row));
  auto* divider = new QFrame(row);
  setThemeRole(divider, "divider");
  divider->setFixedWidth(1);
  rowLayout->addWidget(divider);
  // Without tabs, only the sidebar and divider show; the stretch of 1 gives the tab view all the
  // remaining width.
  if (tabs) rowLayout->addWidget(tabs->view(), 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // No parent is given here; adding the listener to the layout reparents it to this page.
  layout->addWidget(new AppSideEffectsListener(row));
}

}  // namespace corvane
