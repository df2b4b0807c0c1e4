#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace corvane {

// One listener of a feature's list: wraps the view below it (typically in a
// SafeBlocListener) and returns the wrapper.
using SideEffectListener = std::function<QWidget*(QWidget* child)>;
using SideEffectList = std::vector<SideEffectListener>;

// Wraps the home page's content in every feature's side-effect listeners,
// the first listener of the first list outermost; each reacts on its own.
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
