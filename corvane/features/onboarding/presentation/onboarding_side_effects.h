#pragma once

#include "corvane/app/view/app_side_effects_listener.h"

namespace corvane {

// Shows the shortcut tip as a toast when OnboardingCubit raises it, then
// marks it seen. A tip already raised when the listener attaches (boot ran
// first) is shown as well.
class OnboardingSideEffects {
 public:
  static SideEffectList listeners();
  // The toggle-window shortcut of the loaded settings, or the default.
  static QString toggleWindowShortcut();
};

}  // namespace corvane
