/*
 * Turns TextStyle values into Qt fonts and style-sheet text and holds the application's fixed
 * style table. font() uses the family only if the font database lists it, rounds the size to whole
 * pixels and maps the CSS weight through qtFontWeight, which cssFontRules also uses so that both
 * describe one font. The table entries come from the sans() and display() helpers, and each lives
 * in a function-local static.
 */
#include "corvane/core/theme/app_text_style.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <cmath>

namespace corvane {

namespace {

bool familyInstalled(const QString& family) {
  // The family list is read once, at the first call, so a family registered with the font database
  // after that is not seen and fonts must be added before the first font().
  static const QStringList families = QFontDatabase().families();
  return families.contains(family, Qt::CaseInsensitive);
}

TextStyle sans(double size, int weight, double height = 1.4, double spacing = 0) {
  return TextStyle{AppTextStyle::kSansFamily, size, weight, height, spacing, std::nullopt};
}

TextStyle display(double size, int weight, double height, double spacing) {
  return TextStyle{AppTextStyle::kDisplayFamily, size, weight, height, spacing, std::nullopt};
}

}  // namespace

// Each CSS weight rounds up to the next hundred: 450 gives Medium, 650 gives Bold, anything over
// 800 gives Black and anything at or below 100 gives Thin.
int qtFontWeight(int cssWeight) {
  if (cssWeight <= 100) return QFont::Thin;
  if (cssWeight <= 200) return QFont::ExtraLight;
  if (cssWeight <= 300) return QFont::Light;
  if (cssWeight <= 400) return QFont::Normal;
  if (cssWeight <= 500) return QFont::Medium;
  if (cssWeight <= 600) return QFont::DemiBold;
  if (cssWeight <= 700) return QFont::Bold;
  if (cssWeight <= 800) return QFont::ExtraBold;
  return QFont::Black;
}

QString cssFontRules(const TextStyle& style) {
  // A sheet's weight is read as Qt's scale times 8: this one comes out as font()'s.
  return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3;")
      .arg(style.family)
      .arg(style.size)
      .arg(qtFontWeight(style.weight) * 8);
}

QFont TextStyle::font() const {
  QFont f = familyInstalled(family) ? QFont(family) : QGuiApplication::font();
  // Rounded to whole pixels and kept at least 1: 13.6 gives 14 and 0.4 gives 1.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  f.setWeight(qtFontWeight(weight));
  f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

TextStyle TextStyle::withColor(const QColor& c) const {
  TextStyle s = *this;
  s.color = c;
  return s;
}

TextStyle TextStyle::withSize(double s) const {
  TextStyle t = *this;
  t.size = s;
  return t;
}

TextStyle TextStyle::withHeight(double h) const {
  TextStyle t = *this;
  t.height = h;
  return t;
}

// Rounded up: bodyMedium is 14 × 1.4 = 19.6, giving 20, and functionalSmall is 9 × 1.4 = 12.6,
// giving 13.
int TextStyle::lineHeightPx() const { return static_cast<int>(std::ceil(size * height)); }

// clang-format off
const TextStyle& AppTextStyle::displayLarge()    { static const TextStyle s = display(48, 600, 1.2, -1.1); return s; }
const TextStyle& AppTextStyle::displayMedium()   { static const TextStyle s = display(40, 600, 1.2, -0.9); return s; }
const TextStyle& AppTextStyle::displaySmall()    { static const TextStyle s = display(32, 600, 1.2, -0.7); return s; }
const TextStyle& AppTextStyle::headlineLarge()   { static const TextStyle s = display(28, 700, 1.25, -0.4); return s; }
const TextStyle& AppTextStyle::headlineMedium()  { static const TextStyle s = display(22, 700, 1.3, -0.4); return s; }
const TextStyle& AppTextStyle::headlineSmall()   { static const TextStyle s = display(18, 600, 1.35, -0.4); return s; }
const TextStyle& AppTextStyle::bodyLarge()       { static const TextStyle s = sans(16, 400); return s; }
const TextStyle& AppTextStyle::bodyMedium()      { static const TextStyle s = sans(14, 400); return s; }
const TextStyle& AppTextStyle::bodySmall()       { static const TextStyle s = sans(12, 400); return s; }
const TextStyle& AppTextStyle::labelLarge()      { static const TextStyle s = sans(16, 600); return s; }
const TextStyle& AppTextStyle::labelMedium()     { static const TextStyle s = sans(14, 600); return s; }
const TextStyle& AppTextStyle::labelSmall()      { static const TextStyle s = sans(12, 600); return s; }
const TextStyle& AppTextStyle::functionalSmall() { static const TextStyle s = sans(9, 600, 1.4, 1.2); return s; }
// clang-format on

}  // namespace corvane
