#include "corvane/core/services/hotkey_manager/locator_hotkey_press_targets.h"

#include "corvane/core/services/window_controller/window_controller.h"
#include "foundation/errors/exception.h"

namespace corvane {

namespace {
// The settings, onboarding and history state holders join the locator with
// their own features; until then their presses fail (and are logged).
[[noreturn]] void missing(const std::string& holder) {
  throw foundation::StateError(holder + " is not registered");
}
}  // namespace

LocatorHotkeyPressTargets::LocatorHotkeyPressTargets(foundation::ServiceLocator& locator)
    : locator_(locator) {}

QCoro::Task<void> LocatorHotkeyPressTargets::toggleWindow() {
  auto controller = locator_.get<WindowController>();
  auto toggled = controller->toggle();
  co_await std::move(toggled);
}

// Until OnboardingCubit is registered there is no tip to tell.
void LocatorHotkeyPressTargets::onToggleWindowShortcutUsed() {}

std::optional<bool> LocatorHotkeyPressTargets::incognitoMode() { missing("SettingsCubit"); }

QCoro::Task<void> LocatorHotkeyPressTargets::updateIncognitoMode(bool) {
  missing("SettingsCubit");
  co_return;
}

QCoro::Task<void> LocatorHotkeyPressTargets::clearClipboard() {
  missing("ClipboardCubit");
  co_return;
}

}  // namespace corvane
