#pragma once

#include <QLabel>
#include <QString>

#include "corvane/core/widgets/toast_overlay.h"

namespace test_support {

// The texts of the toasts shown over the context, each followed by "|".
inline QString toastTexts(QWidget* context) {
  QString out;
  for (corvane::ToastView* t : corvane::ToastOverlay::shown(context))
    for (QLabel* l : t->findChildren<QLabel*>()) out += l->text() + "|";
  return out;
}

}  // namespace test_support
