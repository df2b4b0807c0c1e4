#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "corvane/core/theme/app_theme.h"  // Brightness: one enumeration for theme and highlighting

namespace corvane {

// Code detection and highlighted rendering of a text. UI thread only (the
// views); isCode and detectLanguage are safe on any thread.
class SyntaxHighlighter {
 public:
  virtual ~SyntaxHighlighter() = default;
  virtual bool isCode(const std::string& text) const = 0;
  // A language id such as "python" or "cpp", or nothing.
  virtual std::optional<std::string> detectLanguage(const std::string& text) const = 0;
  // Never fails: an unknown language or a highlighter failure gives the plain
  // monospace text. The caller owns the view.
  virtual QWidget* highlight(const std::string& text, Brightness brightness,
                             QWidget* parent = nullptr) const = 0;
};

}  // namespace corvane
