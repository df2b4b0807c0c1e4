#include <gtest/gtest.h>

#include "corvane/core/services/hotkey_manager/hotkey_utils.h"
#include "corvane/core/services/hotkey_manager/shortcut_action.h"

using corvane::HotkeyUtils;
using corvane::ShortcutAction;
using platform::HotKey;
using platform::HotKeyModifier;
namespace keys = platform::keys;

namespace {
constexpr auto C = HotKeyModifier::control;
constexpr auto S = HotKeyModifier::shift;
constexpr auto A = HotKeyModifier::alt;
constexpr auto M = HotKeyModifier::meta;

struct ParseCase {
  std::optional<std::string> text;
  std::optional<platform::PhysicalKey> key;  // nothing: the text gives no hot key
  std::vector<HotKeyModifier> modifiers;
  std::string formatted;  // the parsed hot key's text form
};
}  // namespace

TEST(HotkeyUtils, ParsesAndFormatsTheTextForms) {
  const ParseCase cases[] = {
      {"Cmd + Shift + L", keys::letter('l'), {M, S}, "Shift + Cmd + L"},
      {"cmd+shift+l", keys::letter('l'), {M, S}, "Shift + Cmd + L"},
      {"  CMD  +SHIFT+   l ", keys::letter('l'), {M, S}, "Shift + Cmd + L"},
      {"Cmd + Cmd + L", keys::letter('l'), {M, M}, "Cmd + L"},
      {"Cmd + L + Shift", keys::letter('l'), {M, S}, "Shift + Cmd + L"},
      {"L", keys::letter('l'), {}, "L"},
      {"Option + L", keys::letter('l'), {}, "L"},
      {"Cmd + L + Option", std::nullopt, {}, ""},
      {"Ctrl + Shift + ", std::nullopt, {}, ""},
      {"Ctrl + F5", std::nullopt, {}, ""},
      {"Ctrl + esc", keys::kEscape, {C}, "Ctrl + ESCAPE"},
      {"Ctrl + Escape", keys::kEscape, {C}, "Ctrl + ESCAPE"},
      {"Control + Alt + Meta + Space", keys::kSpace, {C, A, M}, "Ctrl + Alt + Cmd + SPACE"},
      {"alt + shift + enter", keys::kEnter, {A, S}, "Shift + Alt + ENTER"},
      {"Ctrl + Shift + 0", keys::digit('0'), {C, S}, "Ctrl + Shift + 0"},
      {"Ctrl + 9", keys::digit('9'), {C}, "Ctrl + 9"},
      {"Command + L", keys::letter('l'), {}, "L"},  // "command" is no modifier word
      {"Opt + Z", keys::letter('z'), {}, "Z"},
      {"Ctrl + Shift", std::nullopt, {}, ""},
      {"+", std::nullopt, {}, ""},
      {"", std::nullopt, {}, ""},
      {std::nullopt, std::nullopt, {}, ""},
  };
  for (const ParseCase& c : cases) {
    const std::string label = c.text ? "\"" + *c.text + "\"" : "nothing";
    const std::optional<HotKey> parsed = HotkeyUtils::parseHotkeyString(c.text);
    ASSERT_EQ(parsed.has_value(), c.key.has_value()) << label;
    EXPECT_EQ(HotkeyUtils::hotkeyToString(parsed), c.formatted) << label;
    if (!parsed) continue;
    EXPECT_EQ(parsed->key, *c.key) << label;
    EXPECT_EQ(parsed->modifiers, c.modifiers) << label;
    EXPECT_EQ(parsed->scope, platform::HotKeyScope::system);
    // Text and parse again: the same combination, modifiers in the fixed order, a new id.
    const std::optional<HotKey> again = HotkeyUtils::parseHotkeyString(c.formatted);
    ASSERT_TRUE(again) << label;
    EXPECT_EQ(again->key, parsed->key);
    EXPECT_EQ(HotkeyUtils::hotkeyToString(again), c.formatted);
    EXPECT_NE(again->identifier, parsed->identifier);
  }
}

TEST(HotkeyUtils, FormatsKeysOutsideTheMapWithAnEmptyLabel) {
  const HotKey f5{"id", platform::PhysicalKey{0x3E}, {C, S}, platform::HotKeyScope::system};
  EXPECT_EQ(HotkeyUtils::hotkeyToString(f5), "Ctrl + Shift + ");
  EXPECT_EQ(HotkeyUtils::getKeyLabel(f5.key), "");
  const HotKey repeated{"id", keys::letter('v'), {S, C, S, C}, platform::HotKeyScope::system};
  EXPECT_EQ(HotkeyUtils::hotkeyToString(repeated), "Ctrl + Shift + V");
  EXPECT_EQ(HotkeyUtils::hotkeyToString(std::nullopt), "");
}

TEST(HotkeyUtils, TheKeyMapHasFortyNamesInOrder) {
  const auto& map = HotkeyUtils::keyMap();
  ASSERT_EQ(map.size(), 40u);
  EXPECT_EQ(map.front().first, "a");
  EXPECT_EQ(map[26].first, "0");
  EXPECT_EQ(map[35].first, "9");
  EXPECT_EQ(map[36].first, "space");
  EXPECT_EQ(map[39].first, "esc");
  EXPECT_EQ(HotkeyUtils::getKeyLabel(keys::kEscape), "ESCAPE") << "the first name wins";
  EXPECT_EQ(HotkeyUtils::getKeyLabel(keys::letter('a')), "A");
}

TEST(ShortcutAction, KeysTextsAndLookUp) {
  ASSERT_EQ(ShortcutAction::values().size(), 4u);
  EXPECT_EQ(ShortcutAction(ShortcutAction::toggleWindow).key(), "toggle_window");
  EXPECT_EQ(ShortcutAction(ShortcutAction::searchClipboard).toString(),
            "ShortcutAction.searchClipboard");
  EXPECT_EQ(ShortcutAction::fromKey("clear_clipboard"), ShortcutAction::clearClipboard);
  EXPECT_EQ(ShortcutAction::fromKey("toggle_incognito"), ShortcutAction::toggleIncognito);
  EXPECT_FALSE(ShortcutAction::fromKey("Toggle_Window")) << "case-sensitive";
  EXPECT_FALSE(ShortcutAction::fromKey("toggleWindow"));
}
