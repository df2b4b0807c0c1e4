#pragma once

#include <QColor>
#include <QIcon>

namespace corvane {

// A glyph of the icon font drawn as an icon (sharp on high-density screens), so buttons
// whose text is in another font can carry one.
QIcon glyphIcon(char16_t glyph, const QColor& color, int pixelSize = 18);

}  // namespace corvane
