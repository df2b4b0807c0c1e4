/*
 * Builds read-only, unwrapped, monospace text views for code, highlighted with KSyntaxHighlighting
 * when possible. highlight guesses the language through code_detection and defaults to dart.
 * highlightAs maps the id to a definition name, loads that definition and the light or dark theme
 * from one shared repository, and attaches a highlighter to the view's document. A failure
 * anywhere in that path is logged and answered with a plain view instead.
 */
#include "corvane/core/services/syntax_highlighter/syntax_highlight_service.h"

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/SyntaxHighlighter>
#include <KSyntaxHighlighting/Theme>
#include <QPlainTextEdit>
#include <map>

#include "corvane/core/services/syntax_highlighter/code_detection.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("highlight", "SyntaxHighlightService");

// Loading the definitions reads many files: once per process, on the UI thread.
KSyntaxHighlighting::Repository& repository() {
  // The repository is built on first use and kept for the whole process, so every call shares one
  // set of loaded definitions and themes.
  static KSyntaxHighlighting::Repository repo;
  return repo;
}

QPlainTextEdit* codeView(const std::string& text, QWidget* parent) {
  // When parent is given, the parent owns the view; otherwise the caller must delete it.
  auto* view = new QPlainTextEdit(parent);
  view->setReadOnly(true);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font("monospace");
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(12);
  view->setFont(font);
  view->setPlainText(QString::fromStdString(text));
  return view;
}

}  // namespace

bool SyntaxHighlightService::isCode(const std::string& text) const {
  return code_detection::isCode(text);
}

std::optional<std::string> SyntaxHighlightService::detectLanguage(const std::string& text) const {
  return code_detection::detectLanguage(text);
}

std::optional<QString> SyntaxHighlightService::definitionName(const std::string& languageId) {
  // Maps language ids from detectLanguage to KSyntaxHighlighting definition names. An id missing
  // here makes highlightAs fall back to plain text. php maps to the definition that embeds PHP in
  // HTML.
  static const std::map<std::string, QString> names = {
      {"dart", "Dart"},
      {"typescript", "TypeScript"},
      {"javascript", "JavaScript"},
      {"python", "Python"},
      {"java", "Java"},
      {"kotlin", "Kotlin"},
      {"swift", "Swift"},
      {"go", "Go"},
      {"rust", "Rust"},
      {"cpp", "C++"},
      {"c", "C"},
      {"csharp", "C#"},
      {"json", "JSON"},
      {"yaml", "YAML"},
      {"html", "HTML"},
      {"xml", "XML"},
      {"css", "CSS"},
      {"sql", "SQL"},
      {"php", "PHP (HTML)"},
      {"ruby", "Ruby"},
      {"bash", "Bash"},
  };
  auto it = names.find(languageId);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

QWidget* SyntaxHighlightService::plainText(const std::string& text, QWidget* parent) {
  auto* view = codeView(text, parent);
  // The object names set here and in highlightAs tell the plain and highlighted views apart.
  view->setObjectName("plainCode");
  return view;
}

QWidget* SyntaxHighlightService::highlight(const std::string& text, Brightness brightness,
                                           QWidget* parent) const {
  return highlightAs(text, detectLanguage(text).value_or("dart"), brightness, parent);
}

QWidget* SyntaxHighlightService::highlightAs(const std::string& text, const std::string& languageId,
                                             Brightness brightness, QWidget* parent) const {
  try {
    const auto name = definitionName(languageId);
    // Thrown only to reach the shared fallback below.
    if (!name) throw foundation::Exception("No highlighting for the language " + languageId);
    const auto definition = repository().definitionForName(*name);
    const auto theme =
        repository().theme(brightness == Brightness::dark ? kDarkTheme : kLightTheme);
    // A missing definition or theme is reported as an invalid object rather than an exception, so
    // validity must be tested here.
    if (!definition.isValid() || !theme.isValid())
      throw foundation::Exception("Highlighting data missing for " + name->toStdString());
    auto* view = codeView(text, parent);
    view->setObjectName("highlightedCode");
    QPalette palette = view->palette();
    // The background and normal text colour come from the theme, so the unhighlighted parts of the
    // view match the highlighted ones.
    palette.setColor(QPalette::Base,
                     QColor(theme.editorColor(KSyntaxHighlighting::Theme::BackgroundColor)));
    palette.setColor(QPalette::Text, QColor(theme.textColor(KSyntaxHighlighting::Theme::Normal)));
    view->setPalette(palette);
    // Parented to the document, so the highlighter lives and dies with the view.
    auto* highlighter = new KSyntaxHighlighting::SyntaxHighlighter(view->document());
    highlighter->setTheme(theme);
    highlighter->setDefinition(definition);
    return view;
  } catch (...) {
    auto e = std::current_exception();
    kLog.error("SyntaxHighlightService.highlight: Failed to highlight code. Error: " +
                   foundation::errorText(e),
               e);
    // Falls back to a plain view with the same text and parent, so the caller still gets a widget.
    return plainText(text, parent);
  }
}

}  // namespace corvane
