#pragma once

#include <functional>

class QWidget;

namespace corvane {

class AppRouter;

// Registers every page of the application on the router: the home page and,
// for each screen not part of this build, a plain placeholder page.
void registerAppPages(AppRouter& router);

// The view left of the home page's tabs; a plain panel unless set.
using SidebarBuilder = std::function<QWidget*()>;
void setHomeSidebar(SidebarBuilder builder);
QWidget* buildHomeSidebar();

// A page that only names its screen.
QWidget* placeholderPage(const char* title);

}  // namespace corvane
