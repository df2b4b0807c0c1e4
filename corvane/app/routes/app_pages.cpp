#include "corvane/app/routes/app_pages.h"

#include <QLabel>
#include <QVBoxLayout>

#include "corvane/app/routes/app_router.h"
#include "corvane/app/view/tarvolt_page.h"
#include "corvane/core/theme/theme_roles.h"

namespace corvane {

namespace {
SidebarBuilder& sidebarSlot() {
  static SidebarBuilder builder;
  return builder;
}
}  // namespace

QWidget* placeholderPage(const char* title) {
  auto* page = new QWidget();
  setThemeRole(page, "page");
  page->setObjectName(QString("placeholder:") + title);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 20, 24, 20);
  auto* heading = new QLabel(QString::fromUtf8(title), page);
  setTextRole(heading, TextRole::titleLarge);
  layout->addWidget(heading);
  layout->addStretch(1);
  return page;
}

void setHomeSidebar(SidebarBuilder builder) { sidebarSlot() = std::move(builder); }

QWidget* buildHomeSidebar() {
  if (sidebarSlot()) return sidebarSlot()();
  auto* panel = new QWidget();
  panel->setObjectName("sidebarPlaceholder");
  setThemeRole(panel, "surface");
  panel->setFixedWidth(200);
  return panel;
}

void registerAppPages(AppRouter& router) {
  router.setPage(route_names::kTarvolt, [](const RouteContext& ctx) -> QWidget* {
    return new TarvoltPage(ctx.childTabs);
  });
  // The screens of the history, the settings and the account land with
  // their own registrations (registerClipboardPages, registerSettingsPages),
  // which replace these.
  const std::pair<const char*, const char*> placeholders[] = {
      {route_names::kLogin, "Sign in"},      {route_names::kClipboard, "Clipboard"},
      {route_names::kSnippets, "Snippets"},  {route_names::kAccount, "Account"},
      {route_names::kSettings, "Settings"},  {route_names::kIgnoredApps, "Ignored applications"},
      {route_names::kClipboardEdit, "Edit"},
  };
  for (const auto& [name, title] : placeholders) {
    router.setPage(name, [title = title](const RouteContext&) { return placeholderPage(title); });
  }
}

}  // namespace corvane
