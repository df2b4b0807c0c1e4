#pragma once

#include <QString>

class QWidget;

namespace corvane {

struct TextStyle;
struct TextTheme;

// The text roles of the theme; a label given a role gets the role's font and,
// through the style sheet, its colour in the current theme.
enum class TextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};

inline constexpr TextRole kAllTextRoles[] = {
    TextRole::displayLarge,  TextRole::displayMedium,  TextRole::displaySmall,
    TextRole::headlineLarge, TextRole::headlineMedium, TextRole::headlineSmall,
    TextRole::titleLarge,    TextRole::titleMedium,    TextRole::titleSmall,
    TextRole::bodyLarge,     TextRole::bodyMedium,     TextRole::bodySmall,
    TextRole::labelLarge,    TextRole::labelMedium,    TextRole::labelSmall};

QString textRoleName(TextRole role);
const TextStyle& textStyleOf(const TextTheme& theme, TextRole role);

// Gives the widget the role's font and the "textRole" property the style
// sheet matches.
void setTextRole(QWidget* widget, TextRole role);
// Marks a widget for one of the style sheet's component rules ("card",
// "chip", "divider", "snackbar", "toast", "textButton", "iconButton", ...).
void setThemeRole(QWidget* widget, const char* role);

}  // namespace corvane
