/*
 * Names the text roles and tags widgets with a text or theme role as dynamic properties, so that
 * style-sheet rules selecting on those properties apply. textRoleName and textStyleOf each list
 * every TextRole, with fallbacks only for out-of-range values; setTextRole and setThemeRole set
 * the property and then re-polish the widget so that it takes effect.
 */
#include "corvane/core/theme/theme_roles.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

#include "corvane/core/theme/app_theme.h"

namespace corvane {

QString textRoleName(TextRole role) {
  switch (role) {
    case TextRole::displayLarge:
      return QStringLiteral("displayLarge");
    case TextRole::displayMedium:
      return QStringLiteral("displayMedium");
    case TextRole::displaySmall:
      return QStringLiteral("displaySmall");
    case TextRole::headlineLarge:
      return QStringLiteral("headlineLarge");
    case TextRole::headlineMedium:
      return QStringLiteral("headlineMedium");
    case TextRole::headlineSmall:
      return QStringLiteral("headlineSmall");
    case TextRole::titleLarge:
      return QStringLiteral("titleLarge");
    case TextRole::titleMedium:
      return QStringLiteral("titleMedium");
    case TextRole::titleSmall:
      return QStringLiteral("titleSmall");
    case TextRole::bodyLarge:
      return QStringLiteral("bodyLarge");
    case TextRole::bodyMedium:
      return QStringLiteral("bodyMedium");
    case TextRole::bodySmall:
      return QStringLiteral("bodySmall");
    case TextRole::labelLarge:
      return QStringLiteral("labelLarge");
    case TextRole::labelMedium:
      return QStringLiteral("labelMedium");
    case TextRole::labelSmall:
      return QStringLiteral("labelSmall");
  }
  // Reached only for a value outside the enum, giving an empty name.
  return {};
}

// Returns a reference into t, valid only while t lives.
const TextStyle& textStyleOf(const TextTheme& t, TextRole role) {
  switch (role) {
    case TextRole::displayLarge:
      return t.displayLarge;
    case TextRole::displayMedium:
      return t.displayMedium;
    case TextRole::displaySmall:
      return t.displaySmall;
    case TextRole::headlineLarge:
      return t.headlineLarge;
    case TextRole::headlineMedium:
      return t.headlineMedium;
    case TextRole::headlineSmall:
      return t.headlineSmall;
    case TextRole::titleLarge:
      return t.titleLarge;
    case TextRole::titleMedium:
      return t.titleMedium;
    case TextRole::titleSmall:
      return t.titleSmall;
    case TextRole::bodyLarge:
      return t.bodyLarge;
    case TextRole::bodyMedium:
      return t.bodyMedium;
    case TextRole::bodySmall:
      return t.bodySmall;
    case TextRole::labelLarge:
      return t.labelLarge;
    case TextRole::labelMedium:
      return t.labelMedium;
    case TextRole::labelSmall:
      return t.labelSmall;
  }
  // Out-of-range roles fall back to bodyMedium.
  return t.bodyMedium;
}

namespace {
// A style sheet does not re-evaluate property selectors when a dynamic property changes; calling
// unpolish and then polish makes the style apply the sheet's rules again.
void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}
}  // namespace

void setTextRole(QWidget* widget, TextRole role) {
  // Fonts are the same in both themes; only colours follow the theme.
  widget->setFont(textStyleOf(AppTheme::dark().text, role).font());
  // The stored value is textRoleName's, for example "bodySmall" for TextRole::bodySmall.
  widget->setProperty("textRole", textRoleName(role));
  repolish(widget);
}

void setThemeRole(QWidget* widget, const char* role) {
  // role is read as Latin-1 and must be a null-terminated string.
  widget->setProperty("themeRole", QString::fromLatin1(role));
  repolish(widget);
}

}  // namespace corvane
