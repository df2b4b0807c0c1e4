#pragma once

#include <optional>
#include <string>

#include "corvane/core/theme/app_theme.h"
#include "platform/appearance/system_appearance.h"

namespace corvane {

enum class ThemeMode { light, dark, system };

// The mode for the settings' theme text, compared in lower case: "light",
// "dark", "system"; anything else, and no settings yet, is dark.
ThemeMode themeModeFromText(const std::optional<std::string>& theme);
// The theme drawn for a mode: "system" follows the desktop where it states a
// preference, and is dark where it states none.
Brightness resolveBrightness(ThemeMode mode, platform::ColorSchemePreference desktop);
// The feedback form is dark only for the dark mode ("system" included as light).
Brightness feedbackBrightness(ThemeMode mode);

}  // namespace corvane
