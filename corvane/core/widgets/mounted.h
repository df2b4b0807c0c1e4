#pragma once

class QWidget;

namespace corvane {

// Marks a page as taken out of the view tree (it is deleted later).
void markUnmounted(QWidget* page);
// Whether the widget is still part of the view tree: alive and not inside a
// page that was taken out.
bool isMounted(const QWidget* widget);

}  // namespace corvane
