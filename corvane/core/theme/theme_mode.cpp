/*
 * Maps settings text to a ThemeMode, and maps a mode to the brightness drawn and to the feedback
 * form's brightness.
 */
#include "corvane/core/theme/theme_mode.h"

#include <QString>

namespace corvane {

ThemeMode themeModeFromText(const std::optional<std::string>& theme) {
  // The text is not trimmed: "LIGHT" is light, but " light" falls to dark.
  const QString text = QString::fromStdString(theme.value_or("dark")).toLower();
  if (text == QLatin1String("light")) return ThemeMode::light;
  if (text == QLatin1String("system")) return ThemeMode::system;
  return ThemeMode::dark;
}

Brightness resolveBrightness(ThemeMode mode, platform::ColorSchemePreference desktop) {
  switch (mode) {
    case ThemeMode::light:
      return Brightness::light;
    case ThemeMode::dark:
      return Brightness::dark;
    case ThemeMode::system:
      return desktop == platform::ColorSchemePreference::light ? Brightness::light
                                                               : Brightness::dark;
  }
  // Reached only for a value outside the enum.
  return Brightness::dark;
}

Brightness feedbackBrightness(ThemeMode mode) {
  // System mode is light here, whatever the desktop prefers.
  return mode == ThemeMode::dark ? Brightness::dark : Brightness::light;
}

}  // namespace corvane
