/*
 * Supplies one side-effect factory that wraps a child widget in a SafeBlocListener on the
 * accessibility cubit. It fires only when hasPermission changes. It then starts a detached task
 * that sets the window always on top through the registered WindowController.
 */
#include "corvane/features/accessibility/presentation/accessibility_side_effects.h"

#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/services/window_controller/window_controller_safe.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "foundation/async/detach.h"

namespace corvane {

namespace {
// Every error is ignored, the look-up of the controller's too.
QCoro::Task<void> putWindowOnTop() {
  std::shared_ptr<WindowController> controller;
  try {
    controller = foundation::getIt().get<WindowController>();
  } catch (...) {
    // No controller is registered, so there is quietly nothing to do.
    co_return;
  }
  auto set = setSafeAlwaysOnTop(*controller, true);
  co_await std::move(set);
}
}  // namespace

SideEffectList AccessibilitySideEffects::listeners() {
  return {[](QWidget* child) -> QWidget* {
    return new SafeBlocListener<AccessibilityCubit>(
        [](const AccessibilityState& previous, const AccessibilityState& next) {
          return previous.hasPermission != next.hasPermission;
        },
        [](QWidget*, const AccessibilityState&) {
          // The listener returns at once; the label identifies the task.
          foundation::detach(putWindowOnTop(), "AccessibilitySideEffects.setSafeAlwaysOnTop");
        },
        child);
  }};
}

}  // namespace corvane
