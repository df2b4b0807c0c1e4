#include "corvane/features/clipboard/presentation/widgets/highlighted_preview.h"

#include "corvane/core/services/syntax_highlighter/syntax_highlighter.h"
#include "foundation/di/service_locator.h"

namespace corvane {

QWidget* highlightedPreview(const std::string& text, bool dark, QWidget* parent) {
  const auto highlighter = foundation::getIt().get<SyntaxHighlighter>();
  return highlighter->highlight(text, dark ? Brightness::dark : Brightness::light, parent);
}

}  // namespace corvane
