/*
 * Builds the application's Qt style sheet from the theme's values. ThemeData::styleSheet appends
 * one "selector { body }" rule per widget kind or role and joins them. Small helpers turn a
 * TextStyle into font declarations, turn an optional colour into a color declaration with a
 * fallback, and clamp corner radii so pill shapes still draw. The text-role rules match the
 * "textRole" property and the component rules match the "themeRole" property, so a widget is
 * styled by them only after setTextRole or setThemeRole has set that property.
 */
#include <QFontMetrics>
#include <QStringList>

#include "corvane/core/theme/app_theme.h"
#include "corvane/core/theme/color_ext.h"
#include "corvane/core/theme/theme_roles.h"

namespace corvane {

namespace {

// The family is quoted so names with spaces survive, and the size is in pixels. Inputs, buttons,
// chips and combo boxes use this so their font matches the text style they are sized from.
QString fontRules(const TextStyle& s) {
  return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3;")
      .arg(s.family)
      .arg(s.size)
      .arg(s.weight);
}

// Uses the style's own colour when it has one, otherwise the fallback; a role whose style leaves
// the colour empty reads in onSurface.
QString colorRule(const std::optional<QColor>& c, const QColor& fallback) {
  return QStringLiteral("color: %1;").arg(cssColor(c.value_or(fallback)));
}

// Style sheets draw nothing for a radius above half the box: a pill gets
// half the height of one line of text plus the padding.
int pillRadius(int radius, const TextStyle& text, int paddingV) {
  // For example, with a line height of 20 and paddingV 8, half is (20 + 16) / 2 - 1 = 17, so a
  // radius of 999 becomes 17 while a radius of 12 stays 12. The minus one keeps the radius below
  // half the box.
  const int half = (QFontMetrics(text.font()).height() + 2 * paddingV) / 2 - 1;
  return std::min(radius, half);
}

}  // namespace

QString ThemeData::styleSheet() const {
  const auto& c = colors;
  QStringList r;
  // Each call appends one rule in order, and the order of the calls is the order of the rules in
  // the sheet.
  const auto rule = [&r](const QString& selector, const QString& body) {
    r << selector + QStringLiteral(" { ") + body + QStringLiteral(" }");
  };

  rule("QToolTip",
       QStringLiteral("background-color: %1; color: %2; border: 1px solid %3;")
           .arg(cssColor(popupMenu.background), cssColor(c.onSurface), cssColor(c.outline)));
  // One rule per role in kAllTextRoles, so every role gets a colour, falling back to onSurface.
  for (TextRole role : kAllTextRoles) {
    rule(QStringLiteral("[textRole=\"%1\"]").arg(textRoleName(role)),
         colorRule(textStyleOf(text, role).color, c.onSurface));
  }

  rule("QFrame[themeRole=\"card\"]",
       QStringLiteral("background-color: %1; border: none; border-radius: %2px;")
           .arg(cssColor(card.color))
           .arg(card.radius));
  rule("QFrame[themeRole=\"divider\"]",
       QStringLiteral("background-color: %1; border: none;").arg(cssColor(c.divider)));
  rule("QDialog", QStringLiteral("background-color: %1;").arg(cssColor(dialog.background)));

  // The input's height comes from its hint style plus its vertical padding, so that style sets the
  // largest radius that still draws.
  const int inputRadius = pillRadius(input.radius, input.hint, input.paddingV);
  // The transparent 1px border reserves the space the focus border fills, so focusing does not
  // move the text. The padding is one less on each side so that padding plus border equals
  // paddingV and paddingH.
  rule("QLineEdit",
       QStringLiteral("background-color: %1; border: 1px solid transparent; border-radius: %2px; "
                      "padding: %3px %4px; color: %5; selection-background-color: %6; %7")
           .arg(cssColor(input.fill))
           .arg(inputRadius)
           .arg(input.paddingV - 1)
           .arg(input.paddingH - 1)
           .arg(cssColor(c.onSurface), cssColor(c.primary), fontRules(text.bodyMedium)));
  rule("QLineEdit:focus", QStringLiteral("border: 1px solid %1;").arg(cssColor(input.focusBorder)));

  const int buttonRadius =
      pillRadius(filledButton.radius, filledButton.text, filledButton.paddingV);
  // filledButton.text.color is dereferenced with no fallback, so the theme must give it a value;
  // the same holds for textButton and chip below.
  rule("QPushButton",
       QStringLiteral("background-color: %1; color: %2; border: none; border-radius: %3px; "
                      "padding: %4px %5px; %6")
           .arg(cssColor(filledButton.background), cssColor(*filledButton.text.color))
           .arg(buttonRadius)
           .arg(filledButton.paddingV)
           .arg(filledButton.paddingH)
           .arg(fontRules(filledButton.text)));
  // Hover and pressed are derived from the filled background, so they follow any change of it.
  rule("QPushButton:hover",
       QStringLiteral("background-color: %1;").arg(cssColor(lighten(filledButton.background, 4))));
  rule("QPushButton:pressed",
       QStringLiteral("background-color: %1;").arg(cssColor(darken(filledButton.background, 3))));
  // Both this rule and the plain QPushButton rule match a text button; this one sets only the
  // background, colour, padding and font.
  rule("QPushButton[themeRole=\"textButton\"]",
       QStringLiteral("background-color: transparent; color: %1; padding: %2px %3px; %4")
           .arg(cssColor(*textButton.text.color))
           .arg(textButton.paddingV)
           .arg(textButton.paddingH)
           .arg(fontRules(textButton.text)));
  rule("QPushButton[themeRole=\"textButton\"]:hover",
       QStringLiteral("color: %1;").arg(cssColor(c.onSurface)));

  // A radius of 999 is always clamped by pillRadius to just under half the chip's height, which
  // gives full pill ends.
  rule(
      "QLabel[themeRole=\"chip\"]",
      QStringLiteral("background-color: %1; color: %2; border-radius: %3px; padding: %4px %5px; %6")
          .arg(cssColor(chip.background), cssColor(*chip.label.color))
          .arg(pillRadius(999, chip.label, chip.paddingV))
          .arg(chip.paddingV)
          .arg(chip.paddingH)
          .arg(fontRules(chip.label)));

  // Icon glyphs come from the Material icon font.
  rule("QToolButton[themeRole=\"iconButton\"]",
       QStringLiteral("background: transparent; border: none; color: %1; "
                      "font-family: \"Material Icons\"; font-size: %2px; padding: 0px;")
           .arg(cssColor(c.icon))
           .arg(c.iconSize));

  // The copy button: on-surface at 60 %, with 12 of room on its right.
  rule(
      "QToolButton[themeRole=\"copyButton\"]",
      QStringLiteral("background: transparent; border: none; color: %1; padding: 0px 12px 0px 0px; "
                     "font-family: \"Material Icons\"; font-size: 18px;")
          .arg(cssColor(withOpacity(c.onSurface, c.onSurface.alphaF() * 0.6))));

  rule("QMenu", QStringLiteral("background-color: %1; color: %2; border: 1px solid %3; "
                               "border-radius: %4px; padding: 6px;")
                    .arg(cssColor(popupMenu.background), cssColor(c.onSurface), cssColor(c.outline))
                    .arg(popupMenu.radius));
  rule("QMenu::item", QStringLiteral("padding: 6px 12px; border-radius: 8px;"));
  rule("QMenu::item:selected",
       QStringLiteral("background-color: %1;").arg(cssColor(withOpacity(c.primary, 0.13))));
  rule("QMenu::separator",
       QStringLiteral("height: 1px; background: %1; margin: 4px 6px;").arg(cssColor(c.divider)));
  // Drop-downs are boxes of the input's fill, outlined like the cards; the arrow is painted by
  // the settings row (a styled box draws none).
  rule("QComboBox",
       QStringLiteral("background-color: %1; color: %2; border: 1px solid %3; border-radius: 12px; "
                      "padding: 6px 32px 6px 14px; selection-background-color: %4; %5")
           .arg(cssColor(input.fill), cssColor(c.onSurface), cssColor(c.outline),
                cssColor(c.primary), fontRules(text.bodyMedium)));
  rule("QComboBox:hover", QStringLiteral("border-color: %1;").arg(cssColor(c.outlineVariant)));
  rule("QComboBox:focus, QComboBox:on",
       QStringLiteral("border-color: %1;").arg(cssColor(input.focusBorder)));
  rule("QComboBox::drop-down",
       QStringLiteral("border: none; background: transparent; width: 32px;"));
  // The lists of combo boxes and the menus of a menu bar take dropdownMenu's colours and radius,
  // not popupMenu's.
  rule("QComboBox QAbstractItemView, QMenuBar QMenu",
       QStringLiteral("background-color: %1; border-radius: %2px; color: %3;")
           .arg(cssColor(dropdownMenu.background))
           .arg(dropdownMenu.radius)
           .arg(cssColor(c.onSurface)));

  const int t = scrollbarThickness;
  rule("QScrollBar:vertical",
       QStringLiteral("background: transparent; width: %1px; margin: 0px;").arg(t));
  rule("QScrollBar:horizontal",
       QStringLiteral("background: transparent; height: %1px; margin: 0px;").arg(t));
  rule("QScrollBar::handle",
       QStringLiteral("background: %1; border-radius: %2px; min-height: 24px; min-width: 24px;")
           .arg(cssColor(withOpacity(c.outlineVariant, 0.5)))
           .arg(t / 2));
  // Zero size and no background for the arrows and page areas leave only the handle on the
  // transparent track.
  rule("QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page",
       QStringLiteral("background: none; border: none; width: 0px; height: 0px;"));

  const auto& s = snackBar;
  rule("QFrame[themeRole=\"snackbar\"]",
       QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: %3px;")
           .arg(cssColor(s.background), cssColor(s.border))
           .arg(s.radius));
  // Labels inside a snackbar take the snackbar's text colour, or onSurface when it has none.
  rule("QFrame[themeRole=\"snackbar\"] QLabel", colorRule(s.text.color, c.onSurface));
  rule("QFrame[themeRole=\"snackbar\"] QToolButton[themeRole=\"iconButton\"]",
       QStringLiteral("color: %1;").arg(cssColor(s.closeIcon)));
  rule("QFrame[themeRole=\"snackbar\"] QPushButton",
       QStringLiteral("background-color: %1; color: %2;")
           .arg(cssColor(s.actionBackground), cssColor(s.actionText)));

  rule("QFrame[themeRole=\"toast\"]",
       QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 12px;")
           .arg(cssColor(lighten(c.tertiary, brightness == Brightness::dark ? 4 : 0)),
                cssColor(c.outline)));
  // toastKind and toastAccent are matched on widgets inside a toast frame. Success uses a fixed
  // colour, the same in both brightnesses, while error and info come from the theme.
  rule("QFrame[themeRole=\"toast\"] [toastKind=\"success\"]",
       QStringLiteral("color: %1;").arg(cssColor(QColor(QStringLiteral("#3CCB7F")))));
  rule("QFrame[themeRole=\"toast\"] [toastKind=\"error\"]",
       QStringLiteral("color: %1;").arg(cssColor(c.error)));
  rule(
      "QFrame[themeRole=\"toast\"] [toastKind=\"info\"], QFrame[themeRole=\"toast\"] "
      "[toastAccent=\"true\"]",
      QStringLiteral("color: %1;").arg(cssColor(c.primary)));

  rule("QWidget[themeRole=\"topBar\"]",
       QStringLiteral("background-color: %1;").arg(cssColor(topBar.background)));
  rule("QWidget[themeRole=\"page\"]",
       QStringLiteral("background-color: %1;").arg(cssColor(c.windowBackground)));
  rule("QWidget[themeRole=\"surface\"]",
       QStringLiteral("background-color: %1;").arg(cssColor(c.surface)));
  // Newlines between the rules put one rule on each line of the finished sheet.
  return r.join(QLatin1Char('\n'));
}

}  // namespace corvane
