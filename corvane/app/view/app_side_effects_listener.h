#pragma once

#include <QWidget>
#include <vector>

#include "corvane/core/widgets/side_effect_listener.h"

namespace corvane {

// Wraps the home page's content in every feature's side-effect listeners,
// the first listener of the first list outermost; each reacts on its own. UI thread only.
class AppSideEffectsListener : public QWidget {
 public:
  explicit AppSideEffectsListener(QWidget* child, QWidget* parent = nullptr);
  AppSideEffectsListener(QWidget* child, const std::vector<SideEffectList>& lists,
                         QWidget* parent = nullptr);

  // The features' lists, in this order: accessibility, sign-in, feedback,
  // sign-out, onboarding, source-application privacy.
  static std::vector<SideEffectList> appLists();
};

}  // namespace corvane
