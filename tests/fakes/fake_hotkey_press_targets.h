#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "corvane/core/services/hotkey_manager/hotkey_press_targets.h"

namespace test_fakes {

// Counts what the presses ask for; a test may hang the real window toggle on onToggle.
class FakeHotkeyPressTargets : public corvane::HotkeyPressTargets {
 public:
  int toggles = 0;
  int shortcutUses = 0;
  std::optional<bool> incognito;  // nothing: no settings value yet
  std::vector<bool> incognitoUpdates;
  int clears = 0;
  bool failToggle = false;
  // Runs after each counted toggle.
  std::function<QCoro::Task<void>()> onToggle;

  QCoro::Task<void> toggleWindow() override {
    if (failToggle) throw std::runtime_error("toggle failed");
    ++toggles;
    if (onToggle) {
      auto task = onToggle();
      co_await task;
    }
  }
  void onToggleWindowShortcutUsed() override { ++shortcutUses; }
  std::optional<bool> incognitoMode() override { return incognito; }
  QCoro::Task<void> updateIncognitoMode(bool on) override {
    incognitoUpdates.push_back(on);
    co_return;
  }
  QCoro::Task<void> clearClipboard() override {
    ++clears;
    co_return;
  }
};

}  // namespace test_fakes
