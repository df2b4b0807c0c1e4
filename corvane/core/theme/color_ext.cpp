/*
 * Small colour helpers: opacity and HSL lightness changes, and rgba text for style sheets.
 */
#include "corvane/core/theme/color_ext.h"

#include <algorithm>

namespace corvane {

QColor withOpacity(const QColor& color, double opacity) {
  QColor c = color;
  // This replaces the alpha rather than scaling it: 0.6 on a colour at 0.5 gives 0.6.
  c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
  return c;
}

QColor lighten(const QColor& color, double points) {
  const QColor hsl = color.toHsl();
  // Points are percent: a lightness of 0.5 raised by 10 becomes 0.6, and 0.95 clamps to 1.0.
  const double lightness = std::clamp(hsl.lightnessF() + points / 100.0, 0.0, 1.0);
  QColor out = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF());
  return out.toRgb();
}

QColor darken(const QColor& color, double points) { return lighten(color, -points); }

QString cssColor(const QColor& color) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

}  // namespace corvane
