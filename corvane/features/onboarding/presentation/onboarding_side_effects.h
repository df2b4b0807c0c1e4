#pragma once

#include "corvane/core/widgets/side_effect_listener.h"
#include "foundation/async/clock.h"

namespace corvane {

// Shows the shortcut tip as a toast when OnboardingCubit raises it, then
// marks it seen. A tip already raised when the listener attaches (boot ran
// first) is shown as well. The toast counts down on the clock.
class OnboardingSideEffects {
 public:
  static SideEffectList listeners(
      std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  // The toggle-window shortcut of the loaded settings, or the default.
  static QString toggleWindowShortcut();
};

}  // namespace corvane
