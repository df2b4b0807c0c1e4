#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace corvane {

// A text style: type face, size in pixels, CSS weight (100..900), line height
// as a multiple of the size, letter spacing in pixels and an optional colour.
struct TextStyle {
  QString family;
  double size = 14;
  int weight = 400;
  double height = 1.4;
  double letterSpacing = 0;
  std::optional<QColor> color;

  // The font, in the platform's default family when the type face is not
  // installed (weight, spacing and size kept).
  QFont font() const;
  TextStyle withColor(const QColor& c) const;
  TextStyle withSize(double s) const;
  TextStyle withHeight(double h) const;
  // The line box height in pixels.
  int lineHeightPx() const;

  bool operator==(const TextStyle&) const = default;
};

// Qt's weight scale for a CSS weight.
int qtFontWeight(int cssWeight);

// The style's family, size and weight as style-sheet declarations giving
// font()'s font. A widget whose font differs from its kind's in the
// application's style sheet needs them in its own: a sheet's font wins over
// setFont().
QString cssFontRules(const TextStyle& style);

// The shared text styles: Manrope for display and headline text, Inter for
// the rest. Each is made at its first use and kept.
class AppTextStyle {
 public:
  static const TextStyle& displayLarge();
  static const TextStyle& displayMedium();
  static const TextStyle& displaySmall();
  static const TextStyle& headlineLarge();
  static const TextStyle& headlineMedium();
  static const TextStyle& headlineSmall();
  static const TextStyle& bodyLarge();
  static const TextStyle& bodyMedium();
  static const TextStyle& bodySmall();
  static const TextStyle& labelLarge();
  static const TextStyle& labelMedium();
  static const TextStyle& labelSmall();
  static const TextStyle& functionalSmall();

  static constexpr const char* kSansFamily = "Inter";
  static constexpr const char* kDisplayFamily = "Manrope";
};

}  // namespace corvane
