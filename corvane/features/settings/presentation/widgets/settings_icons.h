#pragma once

class QColor;
class QIcon;
class QLabel;
class QWidget;

// Glyphs of the Material icon font used by the settings and account views.
namespace corvane::settings_icons {
inline constexpr char16_t kKeyboard = 0xe312;
inline constexpr char16_t kPrivacy = 0xe32a;
inline constexpr char16_t kHistory = 0xe889;
inline constexpr char16_t kPalette = 0xe40a;
inline constexpr char16_t kSync = 0xe627;
inline constexpr char16_t kInfo = 0xe88e;
inline constexpr char16_t kExpandMore = 0xe5cf;
inline constexpr char16_t kChevronRight = 0xe5cc;
inline constexpr char16_t kLightMode = 0xe518;
inline constexpr char16_t kDarkMode = 0xe51c;
inline constexpr char16_t kSystemTheme = 0xe30a;
inline constexpr char16_t kEdit = 0xe3c9;
inline constexpr char16_t kRestore = 0xe5d5;
inline constexpr char16_t kApps = 0xe5c3;
inline constexpr char16_t kPlay = 0xe037;
inline constexpr char16_t kPause = 0xe034;
inline constexpr char16_t kAccount = 0xe853;
inline constexpr char16_t kEmail = 0xe0be;
inline constexpr char16_t kLogout = 0xe9ba;
inline constexpr char16_t kComputer = 0xe30a;
inline constexpr char16_t kShield = 0xe32a;
inline constexpr char16_t kCode = 0xe86f;
inline constexpr char16_t kBlock = 0xe14b;
}  // namespace corvane::settings_icons

namespace corvane {
// A glyph of the icon font at a pixel size, in the theme's icon colour; it
// lets clicks through to the view below.
QLabel* settingsIcon(char16_t icon, int size, QWidget* parent = nullptr);
// A glyph drawn as a button icon (18 px).
QIcon glyphIcon(char16_t icon, const QColor& color);
}  // namespace corvane
