/*
 * Converts hot keys to and from their text form through one fixed name table. Parsing splits the
 * text on '+', trims and lower-cases each part, collects the modifier words and looks the
 * remaining part up in keyMap(). Formatting turns the key back into its upper-cased table name.
 * Each parsed or default hot key is built by freshHotkey and so gets a new identifier.
 */
#include "corvane/core/services/hotkey_manager/hotkey_utils.h"

#include <algorithm>

#include "corvane/core/domain/user_settings.h"
#include "corvane/core/utils/id_generator.h"

namespace corvane {

using platform::HotKey;
using platform::HotKeyModifier;
using platform::PhysicalKey;

namespace {

// Changes ASCII letters only; the unsigned char cast leaves bytes of 128 and above unchanged.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); });
  return s;
}

// Strips both ends; e.g. " a " gives "a", and an all-whitespace text gives the empty string.
std::string trim(const std::string& s) {
  const char* space = " \t\n\r\v\f";
  const auto first = s.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Keeps empty parts: "ctrl+" gives "ctrl" and "", and a text without '+' gives one part.
std::vector<std::string> splitOnPlus(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t plus; (plus = text.find('+', start)) != std::string::npos; start = plus + 1)
    parts.push_back(text.substr(start, plus - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Exact match against the lower-case table names, so callers lower-case first.
std::optional<PhysicalKey> lookUp(const std::string& name) {
  for (const auto& [entry, key] : HotkeyUtils::keyMap())
    if (entry == name) return key;
  return std::nullopt;
}

bool has(const HotKey& h, HotKeyModifier m) {
  return std::find(h.modifiers.begin(), h.modifiers.end(), m) != h.modifiers.end();
}

}  // namespace

const std::vector<std::pair<std::string, PhysicalKey>>& HotkeyUtils::keyMap() {
  // Built once on first use: 26 letters, 10 digits and 4 names, with "esc" and "escape" both
  // giving kEscape.
  static const auto map = [] {
    std::vector<std::pair<std::string, PhysicalKey>> m;
    for (char c = 'a'; c <= 'z'; ++c) m.push_back({std::string(1, c), platform::keys::letter(c)});
    for (char d = '0'; d <= '9'; ++d) m.push_back({std::string(1, d), platform::keys::digit(d)});
    m.push_back({"space", platform::keys::kSpace});
    m.push_back({"enter", platform::keys::kEnter});
    m.push_back({"escape", platform::keys::kEscape});
    m.push_back({"esc", platform::keys::kEscape});
    return m;
  }();
  return map;
}

std::optional<HotKey> HotkeyUtils::parseHotkeyString(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  try {
    std::vector<HotKeyModifier> modifiers;
    std::optional<PhysicalKey> key;
    // Each non-modifier part overwrites key, so the last one decides. "ctrl+a+" ends with an empty
    // part and yields nothing, while "ctrl+ctrl+a" keeps control twice.
    for (const std::string& raw : splitOnPlus(*text)) {
      // E.g. "Ctrl + Shift + V" gives the parts "ctrl", "shift" and "v": control, shift and the
      // letter v.
      const std::string part = lower(trim(raw));
      if (part == "ctrl" || part == "control")
        modifiers.push_back(HotKeyModifier::control);
      else if (part == "shift")
        modifiers.push_back(HotKeyModifier::shift);
      else if (part == "alt")
        modifiers.push_back(HotKeyModifier::alt);
      else if (part == "cmd" || part == "meta")
        modifiers.push_back(HotKeyModifier::meta);
      else
        key = lookUp(part);
    }
    if (!key) return std::nullopt;
    return freshHotkey(*key, std::move(modifiers));
  } catch (...) {
    return std::nullopt;
  }
}

// The first table entry wins, so kEscape reads "ESCAPE", never "ESC"; a key outside the table
// gives the empty text.
std::string HotkeyUtils::getKeyLabel(PhysicalKey key) {
  for (const auto& [name, entry] : keyMap())
    if (entry == key) return upper(name);
  return {};
}

std::string HotkeyUtils::hotkeyToString(const std::optional<HotKey>& hotKey) {
  if (!hotKey) return {};
  std::vector<std::string> words;
  // Modifiers are written in this fixed order, whatever their stored order; e.g. meta and control
  // with the letter l give "Ctrl + Cmd + L".
  if (has(*hotKey, HotKeyModifier::control)) words.push_back("Ctrl");
  if (has(*hotKey, HotKeyModifier::shift)) words.push_back("Shift");
  if (has(*hotKey, HotKeyModifier::alt)) words.push_back("Alt");
  if (has(*hotKey, HotKeyModifier::meta)) words.push_back("Cmd");
  words.push_back(getKeyLabel(hotKey->key));
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) out += (i ? " + " : "") + words[i];
  return out;
}

std::string HotkeyUtils::describe(const HotKey& hotKey) {
  static const char* names[] = {"control", "shift", "alt", "meta"};
  std::string mods;
  for (HotKeyModifier m : hotKey.modifiers)
    mods += (mods.empty() ? "" : ", ") + std::string(names[int(m)]);
  // A key without a name is shown by its USB HID usage number instead.
  const std::string label = getKeyLabel(hotKey.key);
  return "HotKey(identifier: " + hotKey.identifier +
         ", key: " + (label.empty() ? "usage " + std::to_string(hotKey.key.usbHidUsage) : label) +
         ", modifiers: [" + mods +
         "], scope: " + (hotKey.scope == platform::HotKeyScope::system ? "system" : "inapp") + ")";
}

HotKey HotkeyUtils::freshHotkey(PhysicalKey key, std::vector<HotKeyModifier> modifiers) {
  // A new identifier on each call, so parsing the same text twice gives hot keys that differ in
  // identifier.
  return HotKey{IdGenerator::generate(), key, std::move(modifiers), platform::HotKeyScope::system};
}

// Parses the default texts again on every call.
std::optional<HotKey> HotkeyUtils::defaultHotkey(ShortcutAction action) {
  if (action == ShortcutAction::toggleWindow)
    return parseHotkeyString(UserSettings::kDefaultToggleWindowShortcut);
  if (action == ShortcutAction::toggleIncognito)
    return parseHotkeyString(UserSettings::kDefaultToggleIncognitoShortcut);
  return std::nullopt;
}

}  // namespace corvane
