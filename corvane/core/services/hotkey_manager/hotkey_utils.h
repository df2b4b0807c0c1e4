#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/services/hotkey_manager/shortcut_action.h"
#include "platform/hotkeys/hot_key.h"

namespace corvane {

// The text form of a key combination, as stored in the settings ("Cmd + Shift + L")
// and read by other devices. Only the 40 keys of keyMap() have a name.
class HotkeyUtils {
 public:
  // "a".."z", "0".."9", "space", "enter", "escape", "esc", in that order.
  static const std::vector<std::pair<std::string, platform::PhysicalKey>>& keyMap();

  // Nothing for nothing, the empty text, a text without a known key, or a
  // failure. The last part that is no modifier word decides the key.
  static std::optional<platform::HotKey> parseHotkeyString(const std::optional<std::string>& text);
  // "Ctrl", "Shift", "Alt", "Cmd" (each once, in that order), then the key's
  // label, joined by " + "; the empty text for nothing.
  static std::string hotkeyToString(const std::optional<platform::HotKey>& hotKey);
  // The upper-cased name of the key's first key-map entry; empty when none.
  static std::string getKeyLabel(platform::PhysicalKey key);
  // A readable form for the log: identifier, key, modifiers and scope.
  static std::string describe(const platform::HotKey& hotKey);

  // A new system-wide hot key with a fresh identifier.
  static platform::HotKey freshHotkey(platform::PhysicalKey key,
                                      std::vector<platform::HotKeyModifier> modifiers);
  // The default shortcuts of UserSettings (Super+Shift+L for the window,
  // Super+Shift+I for the private session), nothing for the other actions;
  // each time a fresh hot key.
  static std::optional<platform::HotKey> defaultHotkey(ShortcutAction action);
};

}  // namespace corvane
