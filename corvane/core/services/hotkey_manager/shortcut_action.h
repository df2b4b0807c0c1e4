#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The actions a global hot key can run; each carries its settings-map key.
class ShortcutAction {
 public:
  enum Value { toggleWindow, toggleIncognito, clearClipboard, searchClipboard };

  constexpr ShortcutAction(Value value) : value_(value) {}

  // In index order.
  static const std::array<ShortcutAction, 4>& values();
  // The action whose key is exactly the text (case-sensitive).
  static std::optional<ShortcutAction> fromKey(std::string_view key);

  Value value() const { return value_; }
  int index() const { return int(value_); }
  // "toggle_window", "toggle_incognito", "clear_clipboard", "search_clipboard"
  std::string_view key() const;
  // "ShortcutAction." followed by the value's name.
  std::string toString() const;

  friend constexpr bool operator==(ShortcutAction a, ShortcutAction b) {
    return a.value_ == b.value_;
  }
  friend constexpr bool operator<(ShortcutAction a, ShortcutAction b) {
    return a.value_ < b.value_;
  }

 private:
  Value value_;
};

}  // namespace corvane
