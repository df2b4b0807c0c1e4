/*
 * Tests the widgets the syntax highlighting service returns. Each known language id gives a
 * highlighted view, an unknown id falls back to a read-only plain text editor in a 12-pixel
 * monospace font, and light and dark brightness give different base colours. The test takes
 * ownership of each returned widget through a unique_ptr.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <memory>

#include "corvane/core/services/syntax_highlighter/syntax_highlight_service.h"

using namespace corvane;

TEST(SyntaxHighlightService, EveryLanguageIdHasADefinition) {
  SyntaxHighlightService service;
  for (const char* id :
       {"dart", "typescript", "javascript", "python", "java",   "kotlin", "swift",
        "go",   "rust",       "cpp",        "c",      "csharp", "json",   "yaml",
        "html", "xml",        "css",        "sql",    "php",    "ruby",   "bash"}) {
    std::unique_ptr<QWidget> view(service.highlightAs("x = 1", id, Brightness::light));
    EXPECT_EQ(view->objectName(), "highlightedCode") << id;
  }
  // Definition names come from a static lookup and can differ from the id, as they do for cpp and
  // php.
  EXPECT_EQ(SyntaxHighlightService::definitionName("cpp"), QString("C++"));
  EXPECT_EQ(SyntaxHighlightService::definitionName("php"), QString("PHP (HTML)"));
}

TEST(SyntaxHighlightService, UnknownLanguageFallsBackToPlainMonospace) {
  SyntaxHighlightService service;
  std::unique_ptr<QWidget> view(service.highlightAs("some text", "cobol-ish", Brightness::dark));
  auto* edit = qobject_cast<QPlainTextEdit*>(view.get());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->objectName(), "plainCode");
  EXPECT_EQ(edit->toPlainText(), "some text");
  EXPECT_EQ(edit->font().family(), "monospace");
  EXPECT_EQ(edit->font().pixelSize(), 12) << "the text styles are in pixels";
  EXPECT_TRUE(edit->isReadOnly());
}

TEST(SyntaxHighlightService, DarkAndLightThemesDiffer) {
  SyntaxHighlightService service;
  std::unique_ptr<QWidget> light(service.highlight("def f():\n  pass", Brightness::light));
  std::unique_ptr<QWidget> dark(service.highlight("def f():\n  pass", Brightness::dark));
  // Only the base palette colour is compared between the two themes.
  EXPECT_NE(light->palette().color(QPalette::Base), dark->palette().color(QPalette::Base));
}
