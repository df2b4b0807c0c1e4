/*
 * Maps the four actions to their settings keys and names through kNames, a table indexed by the
 * enum's value, and looks actions up by key.
 */
#include "corvane/core/services/hotkey_manager/shortcut_action.h"

namespace corvane {

namespace {
struct Names {
  std::string_view key;
  std::string_view name;
};
// The order must match the Value enum, since key() and toString() index this table by index().
constexpr Names kNames[] = {
    {"toggle_window", "toggleWindow"},
    {"toggle_incognito", "toggleIncognito"},
    {"clear_clipboard", "clearClipboard"},
    {"search_clipboard", "searchClipboard"},
};
}  // namespace

const std::array<ShortcutAction, 4>& ShortcutAction::values() {
  static const std::array<ShortcutAction, 4> all{toggleWindow, toggleIncognito, clearClipboard,
                                                 searchClipboard};
  return all;
}

// Linear and case-sensitive: "Toggle_Window" finds nothing.
std::optional<ShortcutAction> ShortcutAction::fromKey(std::string_view key) {
  for (ShortcutAction a : values())
    if (a.key() == key) return a;
  return std::nullopt;
}

std::string_view ShortcutAction::key() const { return kNames[index()].key; }

std::string ShortcutAction::toString() const {
  return "ShortcutAction." + std::string(kNames[index()].name);
}

}  // namespace corvane
