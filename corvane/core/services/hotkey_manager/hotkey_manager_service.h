#pragma once

#include <map>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/services/hotkey_manager/shortcut_action.h"
#include "platform/hotkeys/hot_key.h"

namespace corvane {

// Registers the global hot keys of the actions with the desktop and runs the
// actions on their presses. UI thread only.
class HotkeyManagerService {
 public:
  virtual ~HotkeyManagerService() = default;

  virtual QCoro::Task<void> initialize() = 0;
  // Control+Shift+V toggles the window, Control+Shift+I the private session.
  virtual QCoro::Task<void> registerDefaultHotkeys() = 0;
  virtual QCoro::Task<void> registerHotkey(ShortcutAction action, platform::HotKey hotKey) = 0;
  virtual QCoro::Task<void> unregisterHotkey(ShortcutAction action) = 0;
  virtual QCoro::Task<void> unregisterAll() = 0;
  // Action key → hot-key text, as the settings record holds them.
  virtual QCoro::Task<void> loadShortcutsFromMap(std::map<std::string, std::string> shortcuts) = 0;
  virtual QCoro::Task<void> dispose() = 0;
  // Releases every grab while keeping the bindings (the shortcut recorder
  // needs the chords itself); registrations meanwhile are kept and grabbed
  // at the resume that matches the first pause.
  virtual QCoro::Task<void> pause() = 0;
  virtual QCoro::Task<void> resume() = 0;
};

}  // namespace corvane
