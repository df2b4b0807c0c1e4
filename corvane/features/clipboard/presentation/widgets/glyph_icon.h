#pragma once

#include <QColor>
#include <QIcon>

namespace corvane {

// A glyph of the icon font drawn as an icon, so buttons whose text is in another font can
// carry one.
QIcon glyphIcon(char16_t glyph, const QColor& color, int pixelSize);

}  // namespace corvane
