#pragma once

#include <QWidget>
#include <string>

namespace corvane {

// The item's text highlighted as code in the light or dark colours (plain monospace text when
// the language is not known). Kept apart from the theme's headers: both name a Brightness.
QWidget* highlightedPreview(const std::string& text, bool dark, QWidget* parent);

}  // namespace corvane
