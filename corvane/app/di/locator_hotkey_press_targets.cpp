/*
 * Answers hotkey presses by looking up the window controller, onboarding and settings holders and
 * the clipboard holder in the locator at each call, never caching them. Each press therefore
 * reaches whatever instance the locator holds at that moment. Each asynchronous action takes its
 * task from the service before the coroutine's first suspension, then awaits it.
 */
#include "corvane/app/di/locator_hotkey_press_targets.h"

#include "corvane/core/services/window_controller/window_controller.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"

namespace corvane {

LocatorHotkeyPressTargets::LocatorHotkeyPressTargets(foundation::ServiceLocator& locator)
    : locator_(locator) {}

QCoro::Task<void> LocatorHotkeyPressTargets::toggleWindow() {
  auto controller = locator_.get<WindowController>();
  auto toggled = controller->toggle();
  co_await std::move(toggled);
}

void LocatorHotkeyPressTargets::onToggleWindowShortcutUsed() {
  locator_.get<OnboardingCubit>()->onToggleWindowShortcutUsed();
}

std::optional<bool> LocatorHotkeyPressTargets::incognitoMode() {
  // The settings value is optional. While it holds nothing, the result is nullopt, so a caller can
  // tell "not loaded yet" apart from incognito being off.
  const auto& settings = locator_.get<SettingsCubit>()->state().settings.value();
  if (!settings) return std::nullopt;
  return settings->incognitoMode;
}

QCoro::Task<void> LocatorHotkeyPressTargets::updateIncognitoMode(bool incognito) {
  auto updated = locator_.get<SettingsCubit>()->updateIncognitoMode(incognito);
  co_await std::move(updated);
}

QCoro::Task<void> LocatorHotkeyPressTargets::clearClipboard() {
  auto cleared = locator_.get<ClipboardCubit>()->clearClipboard();
  co_await std::move(cleared);
}

}  // namespace corvane
