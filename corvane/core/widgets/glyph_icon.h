#pragma once

#include <QColor>
#include <QIcon>

#include "corvane/core/theme/app_theme.h"

namespace corvane {

// A colour role of the theme, read when the icon is drawn.
using ThemeColorRole = QColor ColorScheme::*;

// A glyph of the icon font drawn as an icon that fills the icon size it is asked for (sharp
// on high-density screens), so buttons whose text is in another font can carry one. It is
// drawn in the role's colour of the theme current at each paint, so it follows a change of
// theme; a disabled icon is faded.
QIcon glyphIcon(char16_t glyph, ThemeColorRole color);

}  // namespace corvane
