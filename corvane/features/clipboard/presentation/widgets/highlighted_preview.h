#pragma once

#include <QWidget>
#include <memory>
#include <string>

namespace corvane {

class SyntaxHighlighter;

// The item's text highlighted as code in the light or dark colours (plain monospace text when
// the language is not known). Kept apart from the theme's headers: both name a Brightness.
QWidget* highlightedPreview(const SyntaxHighlighter& highlighter, const std::string& text,
                            bool dark, QWidget* parent);

}  // namespace corvane
