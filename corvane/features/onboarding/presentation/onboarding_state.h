#pragma once

#include <optional>

namespace corvane {

// Whether the toggle-window shortcut tip is due. The first three fields are
// persisted; showToggleWindowShortcutTip never is.
struct OnboardingState {
  bool hasSeenToggleWindowShortcutTip = false;
  bool hasUsedToggleWindowShortcut = false;
  int toggleWindowShortcutReminderCount = 0;
  bool showToggleWindowShortcutTip = false;

  // The tip flag is always given: it is never carried over.
  OnboardingState copyWith(bool showTip, std::optional<bool> hasSeenTip = std::nullopt,
                           std::optional<bool> hasUsedShortcut = std::nullopt,
                           std::optional<int> reminderCount = std::nullopt) const {
    return {hasSeenTip.value_or(hasSeenToggleWindowShortcutTip),
            hasUsedShortcut.value_or(hasUsedToggleWindowShortcut),
            reminderCount.value_or(toggleWindowShortcutReminderCount), showTip};
  }
  bool operator==(const OnboardingState&) const = default;
};

}  // namespace corvane
