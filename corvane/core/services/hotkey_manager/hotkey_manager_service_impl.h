#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "corvane/core/services/hotkey_manager/hotkey_manager_service.h"
#include "corvane/core/services/hotkey_manager/hotkey_press_targets.h"
#include "platform/hotkeys/hot_key_facility.h"

namespace corvane {

// The hot keys of the actions: at most one per action, mirroring what the
// facility reported as registered. Logs under "HotkeyManagerService". UI thread only.
class HotkeyManagerServiceImpl : public HotkeyManagerService {
 public:
  HotkeyManagerServiceImpl(std::shared_ptr<platform::HotKeyFacility> facility,
                           std::shared_ptr<HotkeyPressTargets> targets);

  QCoro::Task<void> initialize() override;
  QCoro::Task<void> registerDefaultHotkeys() override;
  QCoro::Task<void> registerHotkey(ShortcutAction action, platform::HotKey hotKey) override;
  QCoro::Task<void> unregisterHotkey(ShortcutAction action) override;
  QCoro::Task<void> unregisterAll() override;
  QCoro::Task<void> loadShortcutsFromMap(std::map<std::string, std::string> shortcuts) override;
  QCoro::Task<void> dispose() override;
  QCoro::Task<void> pause() override;
  QCoro::Task<void> resume() override;
  bool isPaused() const { return pauses_ > 0; }

  bool isInitialized() const { return initialized_; }
  // Action → hot key, in insertion order.
  const std::vector<std::pair<ShortcutAction, platform::HotKey>>& registered() const {
    return registered_;
  }

 private:
  QCoro::Task<void> handleHotkeyPress(ShortcutAction action);
  QCoro::Task<void> handleToggleWindow();
  QCoro::Task<void> handleToggleIncognito();
  QCoro::Task<void> handleClearClipboard();
  QCoro::Task<void> handleSearchClipboard();
  QCoro::Task<void> grab(ShortcutAction action, const platform::HotKey& hotKey);
  QCoro::Task<void> loadEntries(const std::map<std::string, std::string>& shortcuts);

  std::shared_ptr<platform::HotKeyFacility> facility_;
  std::shared_ptr<HotkeyPressTargets> targets_;
  bool initialized_ = false;
  int pauses_ = 0;  // nested pauses; grabs come back at the last resume
  std::vector<std::pair<ShortcutAction, platform::HotKey>> registered_;
};

}  // namespace corvane
