#include "corvane/features/accessibility/presentation/accessibility_side_effects.h"

#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/services/window_controller/window_controller_safe.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "foundation/async/detach.h"

namespace corvane {

SideEffectList AccessibilitySideEffects::listeners() {
  return {[](QWidget* child) -> QWidget* {
    return new SafeBlocListener<AccessibilityCubit>(
        [](const AccessibilityState& previous, const AccessibilityState& next) {
          return previous.hasPermission != next.hasPermission;
        },
        [](QWidget*, const AccessibilityState&) {
          auto controller = foundation::getIt().get<WindowController>();
          foundation::detach(setSafeAlwaysOnTop(*controller, true),
                             "AccessibilitySideEffects.setSafeAlwaysOnTop");
        },
        child);
  }};
}

}  // namespace corvane
