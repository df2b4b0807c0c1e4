#pragma once

#include "corvane/core/services/syntax_highlighter/syntax_highlighter.h"

namespace corvane {

// Highlights with KSyntaxHighlighting: "GitHub Light" on light schemes,
// "Atom One Dark" on dark ones; "dart" when no language is detected.
class SyntaxHighlightService : public SyntaxHighlighter {
 public:
  static constexpr const char* kLightTheme = "GitHub Light";
  static constexpr const char* kDarkTheme = "Atom One Dark";

  bool isCode(const std::string& text) const override;
  std::optional<std::string> detectLanguage(const std::string& text) const override;
  QWidget* highlight(const std::string& text, Brightness brightness,
                     QWidget* parent = nullptr) const override;

  // The view for a given language id; the plain text when it has no definition.
  QWidget* highlightAs(const std::string& text, const std::string& languageId,
                       Brightness brightness, QWidget* parent = nullptr) const;
  // The highlighter's definition name of a language id (names are
  // case-sensitive: "Python", "C++", "PHP (HTML)"); nothing for an unknown id.
  static std::optional<QString> definitionName(const std::string& languageId);
  // The fallback: selectable monospace text at 12 points.
  static QWidget* plainText(const std::string& text, QWidget* parent = nullptr);
};

}  // namespace corvane
