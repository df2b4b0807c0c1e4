#pragma once

#include "corvane/core/services/hotkey_manager/hotkey_press_targets.h"
#include "foundation/di/service_locator.h"

namespace corvane {

// Resolves the window controller and the state holders from the locator at
// each press, so the presses act on the same instances as the views. UI thread only.
class LocatorHotkeyPressTargets : public HotkeyPressTargets {
 public:
  explicit LocatorHotkeyPressTargets(foundation::ServiceLocator& locator);

  QCoro::Task<void> toggleWindow() override;
  void onToggleWindowShortcutUsed() override;
  std::optional<bool> incognitoMode() override;
  QCoro::Task<void> updateIncognitoMode(bool on) override;
  QCoro::Task<void> clearClipboard() override;

 private:
  foundation::ServiceLocator& locator_;
};

}  // namespace corvane
