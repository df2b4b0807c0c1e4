#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One physical key, by its USB HID usage (keyboard page).
struct PhysicalKey {
  std::uint32_t usbHidUsage = 0;
  friend bool operator==(const PhysicalKey&, const PhysicalKey&) = default;
};

namespace keys {
inline constexpr PhysicalKey letter(char lower) { return {0x04u + std::uint32_t(lower - 'a')}; }
// The main row: 1..9 are 0x1E..0x26, 0 is 0x27.
inline constexpr PhysicalKey digit(char d) {
  return {d == '0' ? 0x27u : 0x1Eu + std::uint32_t(d - '1')};
}
inline constexpr PhysicalKey kEnter{0x28};
inline constexpr PhysicalKey kEscape{0x29};
inline constexpr PhysicalKey kSpace{0x2C};
}  // namespace keys

// Meta is the Command key; on X11 it is the Super key.
enum class HotKeyModifier { control, shift, alt, meta };

enum class HotKeyScope { system, inapp };

// A key combination handed to the system-wide hot-key facility; the
// identifier tells registrations apart, also two of the same combination.
struct HotKey {
  std::string identifier;
  PhysicalKey key;
  std::vector<HotKeyModifier> modifiers;  // in the order given, repeats kept
  HotKeyScope scope = HotKeyScope::system;
};

}  // namespace platform
