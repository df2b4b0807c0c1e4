#pragma once

#include "corvane/core/widgets/glyph_icon.h"
#include "corvane/core/widgets/material_icons.h"

class QLabel;
class QWidget;

// What each glyph of the settings and account views stands for.
namespace corvane::settings_icons {
inline constexpr char16_t kKeyboard = material_icons::kKeyboard;
inline constexpr char16_t kPrivacy = material_icons::kSecurity;
inline constexpr char16_t kHistory = material_icons::kHistory;
inline constexpr char16_t kPalette = material_icons::kPalette;
inline constexpr char16_t kSync = material_icons::kSync;
inline constexpr char16_t kInfo = material_icons::kInfo;
inline constexpr char16_t kExpandMore = material_icons::kExpandMore;
inline constexpr char16_t kChevronRight = material_icons::kChevronRight;
inline constexpr char16_t kLightMode = material_icons::kLightMode;
inline constexpr char16_t kDarkMode = material_icons::kDarkMode;
inline constexpr char16_t kSystemTheme = material_icons::kComputer;
inline constexpr char16_t kEdit = material_icons::kEdit;
inline constexpr char16_t kRestore = material_icons::kRefresh;
inline constexpr char16_t kApps = material_icons::kApps;
inline constexpr char16_t kPlay = material_icons::kPlayArrow;
inline constexpr char16_t kPause = material_icons::kPause;
inline constexpr char16_t kAccount = material_icons::kAccountCircle;
inline constexpr char16_t kEmail = material_icons::kEmail;
inline constexpr char16_t kLogout = material_icons::kLogout;
inline constexpr char16_t kComputer = material_icons::kComputer;
inline constexpr char16_t kShield = material_icons::kSecurity;
inline constexpr char16_t kCode = material_icons::kCode;
}  // namespace corvane::settings_icons

namespace corvane {
// A glyph of the icon font at a pixel size, in the theme's icon colour; it
// lets clicks through to the view below.
QLabel* settingsIcon(char16_t icon, int size, QWidget* parent = nullptr);
}  // namespace corvane
