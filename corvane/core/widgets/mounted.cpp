/*
 * Marks pages with a dynamic property and checks a widget and each of its ancestors for it; a null
 * widget never counts as mounted.
 */
#include "corvane/core/widgets/mounted.h"

#include <QVariant>
#include <QWidget>

namespace corvane {

namespace {
const char* const kUnmounted = "tarvoltUnmounted";
}

void markUnmounted(QWidget* page) {
  if (page) page->setProperty(kUnmounted, true);
}

bool isMounted(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kUnmounted).toBool()) return false;
  }
  return widget != nullptr;
}

}  // namespace corvane
