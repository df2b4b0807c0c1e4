#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

namespace corvane {

// What a hot-key press acts on, resolved at the moment of the press. UI thread only.
class HotkeyPressTargets {
 public:
  virtual ~HotkeyPressTargets() = default;
  // The window controller's toggle.
  virtual QCoro::Task<void> toggleWindow() = 0;
  // Onboarding: the toggle-window shortcut was used.
  virtual void onToggleWindowShortcutUsed() = 0;
  // The current settings value's private-session flag; nothing without a value.
  virtual std::optional<bool> incognitoMode() = 0;
  virtual QCoro::Task<void> updateIncognitoMode(bool on) = 0;
  // Empties the clipboard history.
  virtual QCoro::Task<void> clearClipboard() = 0;
};

}  // namespace corvane
