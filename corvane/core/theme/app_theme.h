#pragma once

#include <QColor>
#include <QMap>
#include <QPalette>
#include <QString>

#include "corvane/core/theme/app_text_style.h"

namespace corvane {

enum class Brightness { dark, light };

struct ColorScheme {
  QColor primary, onPrimary, secondary, onSecondary;
  QColor tertiary;    // raised panels, inputs
  QColor onTertiary;  // secondary text, icons
  QColor error, onError, errorContainer;
  QColor surface, onSurface, outline, outlineVariant;
  QColor windowBackground;  // page and canvas
  QColor divider;
  QColor icon;
  int iconSize = 18;
};

// The text roles views draw with.
struct TextTheme {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;
};

struct CardTheme {
  QColor color;
  int radius = 14;
};
struct DialogTheme {
  QColor background;
  int radius = 16;
  TextStyle title, content;
  QColor barrier;
};
struct InputTheme {
  QColor fill, focusBorder;
  int radius = 999;
  int paddingH = 16, paddingV = 14;
  TextStyle hint;
  int affixIconMin = 24;
};
struct ButtonTheme {
  QColor background;  // transparent for text buttons
  TextStyle text;
  int radius = 999;
  int paddingH = 14, paddingV = 10;
};
struct ChipTheme {
  QColor background;
  TextStyle label;
  int paddingH = 10, paddingV = 4;
};
struct MenuTheme {
  QColor background;
  int radius = 12;
  int elevation = 8;
};
struct TopBarTheme {
  QColor background, icon;
};
struct SnackBarTheme {
  QColor background;
  TextStyle text;
  int elevation = 4;
  int radius = 12;
  QColor border;
  int marginH = 0, marginV = 0;
  bool showCloseIcon = true;
  QColor closeIcon;
  QColor actionText, actionBackground;
};

// One complete theme, built from the table in app_theme.cpp; the palette and
// the style sheet are derived from it, never written by hand.
struct ThemeData {
  Brightness brightness = Brightness::dark;
  ColorScheme colors;
  QMap<int, QColor> primarySwatch;
  TextTheme text;
  CardTheme card;
  DialogTheme dialog;
  InputTheme input;
  ButtonTheme filledButton, textButton;
  ChipTheme chip;
  MenuTheme popupMenu, dropdownMenu;
  int scrollbarThickness = 6;
  TopBarTheme topBar;
  SnackBarTheme snackBar;

  QPalette palette() const;
  QString styleSheet() const;
};

// The two themes of the application; dark is the default.
class AppTheme {
 public:
  static const ThemeData& dark();
  static const ThemeData& light();
  static const ThemeData& of(Brightness b) { return b == Brightness::dark ? dark() : light(); }
};

}  // namespace corvane
