#pragma once

#include <QColor>
#include <QString>

namespace corvane {

// The colour with its opacity set to `opacity` (0..1).
QColor withOpacity(const QColor& color, double opacity);
// HSL lightness moved by `points` percentage points, clamped to 0..100.
QColor lighten(const QColor& color, double points);
QColor darken(const QColor& color, double points);
// The colour as a style-sheet value, "rgba(r, g, b, a)".
QString cssColor(const QColor& color);

}  // namespace corvane
