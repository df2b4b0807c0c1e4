/*
 * Turns the dark flag into a Brightness and lets the syntax highlighter build the preview widget,
 * passing the parent on.
 */
#include "corvane/features/clipboard/presentation/widgets/highlighted_preview.h"

#include "corvane/core/services/syntax_highlighter/syntax_highlighter.h"

namespace corvane {

QWidget* highlightedPreview(const SyntaxHighlighter& highlighter, const std::string& text,
                            bool dark, QWidget* parent) {
  return highlighter.highlight(text, dark ? Brightness::dark : Brightness::light, parent);
}

}  // namespace corvane
