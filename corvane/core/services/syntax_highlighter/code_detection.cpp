/*
 * Decides whether clipboard text looks like source code, and guesses its language. isCode counts
 * marker checks, each a linear scan standing in for the expression at the same index in
 * kMarkerPatterns, and falls back to line statistics. detectLanguage tries fixed substrings in a
 * set order, and the first hit wins. The private helpers are cursor functions over a QStringView:
 * they take a position and return either the position after what they skipped or a bool for a
 * match there.
 */
#include "corvane/core/services/syntax_highlighter/code_detection.h"

#include <QString>
#include <initializer_list>
#include <string_view>

namespace corvane::code_detection {

namespace {

using Index = qsizetype;

// Only ASCII counts, as \w does without the Unicode flag, so a non-ASCII letter ends a word.
bool isWord(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns i unchanged when there is no space at i. Callers compare the result with i to require at
// least one space, as \s+ does.
Index skipSpace(QStringView t, Index i) {
  while (i < t.size() && isJsSpace(t[i].unicode())) ++i;
  return i;
}
Index skipWord(QStringView t, Index i) {
  while (i < t.size() && isWord(t[i].unicode())) ++i;
  return i;
}
// A position past the end gives false, so callers may probe beyond the text.
bool at(QStringView t, Index i, char16_t c) { return i < t.size() && t[i].unicode() == c; }
bool startsAt(QStringView t, Index i, QStringView word) {
  return i + word.size() <= t.size() && t.mid(i, word.size()) == word;
}

// Calls tail(end of keyword) for every occurrence of the keyword that starts
// at a word boundary; true once tail does. Keywords start with a word
// character, so the boundary is "no word character before".
template <typename Tail>
bool keywordThen(QStringView t, QStringView keyword, Tail tail) {
  // Each new search starts one past the last hit, so every occurrence is tried. For example, in
  // "xclass Foo" the hit at 1 is skipped because 'x' comes before it.
  for (Index i = t.indexOf(keyword); i >= 0; i = t.indexOf(keyword, i + 1)) {
    // Only the left boundary is tested here. The right side is settled by the tail, which demands
    // a particular character or space right after the keyword.
    if (i > 0 && isWord(t[i - 1].unicode())) continue;
    if (tail(i + keyword.size())) return true;
  }
  return false;
}

// \s+\w+\s*<c>
bool spaceWordSpaceThen(QStringView t, Index i, char16_t c) {
  const Index a = skipSpace(t, i);
  // When a == i there was no space after the keyword, so text like "functionx" fails here.
  if (a == i) return false;
  const Index b = skipWord(t, a);
  if (b == a) return false;
  // For example, "function  foo (" skips two spaces, then "foo", then one space, and finds "(".
  return at(t, skipSpace(t, b), c);
}

// \s+\w+ and \s+[\w.]+
bool spaceThenOne(QStringView t, Index i, bool dotToo) {
  const Index a = skipSpace(t, i);
  // Only the first character after the spaces is checked, since one word character is enough for
  // \w+ to match.
  if (a == i || a >= t.size()) return false;
  const char16_t c = t[a].unicode();
  return isWord(c) || (dotToo && c == '.');
}

// \s+(?:static\s+)?(?:void|int|String)
bool memberType(QStringView t, Index i) {
  const Index a = skipSpace(t, i);
  if (a == i) return false;
  auto typeAt = [&](Index p) {
    return startsAt(t, p, u"void") || startsAt(t, p, u"int") || startsAt(t, p, u"String");
  };
  if (startsAt(t, a, u"static")) {
    // 6 is the length of "static". The test b > a + 6 requires the space that \s+ demands after
    // it.
    const Index b = skipSpace(t, a + 6);
    if (b > a + 6 && typeAt(b)) return true;
  }
  // This tries the type right after the first spaces, as the optional group allows. There is no
  // boundary after the type, so "public interface" matches through its "int", just as the
  // expression does.
  return typeAt(a);
}

// \s+["']+[\w./]+["']+
bool quotedPath(QStringView t, Index i) {
  auto quote = [](char16_t c) { return c == '"' || c == '\''; };
  auto pathChar = [](char16_t c) { return isWord(c) || c == '.' || c == '/'; };
  Index a = skipSpace(t, i);
  if (a == i) return false;
  Index b = a;
  while (b < t.size() && quote(t[b].unicode())) ++b;
  if (b == a) return false;
  Index c = b;
  while (c < t.size() && pathChar(t[c].unicode())) ++c;
  if (c == b) return false;
  // The path run is as long as it can be, and a shorter run would end on a path character, never a
  // quote. So testing the one character after the full run answers the expression.
  return c < t.size() && quote(t[c].unicode());
}

// An opener followed, anywhere later, by a closer: the shape of
// <opener>[^<closer>]*<closer>.
bool closedAfterFirst(QStringView t, char16_t opener, char16_t closer) {
  // Only the first opener matters: any closer a later opener could reach, the first one reaches
  // too. For example, "a{b}c" finds '{' at 1 and '}' at 3.
  const Index open = t.indexOf(QChar(opener));
  return open >= 0 && t.indexOf(QChar(closer), open + 1) >= 0;
}

bool isLineTerminator(char16_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

// ;\s*$ with $ at every line end: the white space after a ";" reaches the
// end of the text or holds a line terminator.
bool semicolonAtLineEnd(QStringView t) {
  for (Index i = t.indexOf(QChar(';')); i >= 0; i = t.indexOf(QChar(';'), i + 1)) {
    Index j = i + 1;
    while (j < t.size() && isJsSpace(t[j].unicode())) {
      // A line terminator in the run means the ';' ends a line. So "a;  \nb" is true and "a; b" is
      // false.
      if (isLineTerminator(t[j].unicode())) return true;
      ++j;
    }
    if (j == t.size()) return true;
    // Resumes the search at j, so the spaces just scanned are not scanned again and no ';' is
    // passed over.
    i = j - 1;
  }
  return false;
}

// ^\s*\{[\s\S]*"\w+"[\s\S]*:[\s\S]*\}: the first non-space is "{", then the
// leftmost "\w+" (which also ends first), then a ":" at or after its end and
// a "}" after that ":".
bool jsonLikeObject(QStringView t) {
  // Leading space is skipped, as ^\s* does. Any other first character rejects the text at once.
  const Index open = skipSpace(t, 0);
  if (!at(t, open, '{')) return false;
  Index end = -1;
  // After a failed try the search resumes at the word's end, since the candidate closing quote may
  // open the next try. For example, {"" "ab": 1} fails at quotes 1 and 2, then matches "ab" from
  // 4, giving end 8.
  for (Index q = t.indexOf(QChar('"'), open + 1); q >= 0;) {
    const Index w = skipWord(t, q + 1);
    if (w > q + 1 && at(t, w, '"')) {
      end = w + 1;
      break;
    }
    q = t.indexOf(QChar('"'), w > q + 1 ? w : q + 1);
  }
  if (end < 0) return false;
  // The colon may come right after the closing quote, and the last '}' must lie beyond it. For
  // example, {"a":1} has its colon at 4 and '}' at 6.
  const Index colon = t.indexOf(QChar(':'), end);
  return colon >= 0 && t.lastIndexOf(QChar('}')) > colon;
}

// <[a-zA-Z][^>]*>
bool tagLike(QStringView t) {
  // It is enough to answer for the first '<' followed by a letter: if no '>' follows it, none
  // follows any later '<' either.
  for (Index i = t.indexOf(QChar('<')); i >= 0; i = t.indexOf(QChar('<'), i + 1)) {
    // 0 stands for the end of the text and is never a letter.
    const char16_t c = i + 1 < t.size() ? t[i + 1].unicode() : 0;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return t.indexOf(QChar('>'), i + 2) >= 0;
  }
  return false;
}

// ^\s*<keyword>
Index afterLeadingKeyword(QStringView t, QStringView keyword) {
  const Index a = skipSpace(t, 0);
  // Returns -1 when the text, after leading spaces, does not begin with the keyword.
  return startsAt(t, a, keyword) ? a + keyword.size() : -1;
}

}  // namespace

// The listed units, plus the range 0x2000 through 0x200A in the default branch, are space. Every
// other unit, including other control characters, is not.
bool isJsSpace(char16_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case 0x0B:
    case '\f':
    case '\r':
    case ' ':
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

const std::array<const char*, kMarkerCount> kMarkerPatterns = {
    R"(\bfunction\s+\w+\s*\()",
    R"(\bclass\s+\w+)",
    R"(\bdef\s+\w+\s*\()",
    R"(\bpublic\s+(?:static\s+)?(?:void|int|String))",
    R"(\bprivate\s+(?:static\s+)?(?:void|int|String))",
    R"(\bconst\s+\w+\s*=)",
    R"(\blet\s+\w+\s*=)",
    R"(\bvar\s+\w+\s*=)",
    R"(\bimport\s+[\w.]+)",
    R"(\bfrom\s+["']+[\w./]+["']+)",
    R"(\brequire\s*\(["'])",
    R"(^\s*#include\s*<)",
    R"(^\s*package\s+\w+)",
    R"(=>)",
    R"(\{[^}]*\})",
    R"(\[[^\]]*\])",
    R"(;\s*$)",
    R"(^\s*\{[\s\S]*"\w+"[\s\S]*:[\s\S]*\})",
    R"(<[a-zA-Z][^>]*>)",
};

// Each case answers the expression at the same index in kMarkerPatterns, so the two lists must
// change together.
bool hasMarker(int index, QStringView t) {
  switch (index) {
    case 0:
      return keywordThen(t, u"function", [&](Index i) { return spaceWordSpaceThen(t, i, '('); });
    case 1:
      return keywordThen(t, u"class", [&](Index i) { return spaceThenOne(t, i, false); });
    case 2:
      return keywordThen(t, u"def", [&](Index i) { return spaceWordSpaceThen(t, i, '('); });
    case 3:
      return keywordThen(t, u"public", [&](Index i) { return memberType(t, i); });
    case 4:
      return keywordThen(t, u"private", [&](Index i) { return memberType(t, i); });
    case 5:
      return keywordThen(t, u"const", [&](Index i) { return spaceWordSpaceThen(t, i, '='); });
    case 6:
      return keywordThen(t, u"let", [&](Index i) { return spaceWordSpaceThen(t, i, '='); });
    case 7:
      return keywordThen(t, u"var", [&](Index i) { return spaceWordSpaceThen(t, i, '='); });
    case 8:
      return keywordThen(t, u"import", [&](Index i) { return spaceThenOne(t, i, true); });
    case 9:
      return keywordThen(t, u"from", [&](Index i) { return quotedPath(t, i); });
    case 10:
      return keywordThen(t, u"require", [&](Index i) {
        const Index p = skipSpace(t, i);
        // The quote must follow '(' directly: require("x") matches but require( "x") does not, as
        // in the expression.
        return at(t, p, '(') && (at(t, p + 1, '"') || at(t, p + 1, '\''));
      });
    case 11: {
      // #include and package count only at the very start of the text, after optional spaces.
      const Index i = afterLeadingKeyword(t, u"#include");
      return i >= 0 && at(t, skipSpace(t, i), '<');
    }
    case 12: {
      const Index i = afterLeadingKeyword(t, u"package");
      return i >= 0 && spaceThenOne(t, i, false);
    }
    case 13:
      return t.indexOf(u"=>") >= 0;
    case 14:
      return closedAfterFirst(t, '{', '}');
    case 15:
      return closedAfterFirst(t, '[', ']');
    case 16:
      return semicolonAtLineEnd(t);
    case 17:
      return jsonLikeObject(t);
    case 18:
      return tagLike(t);
    default:
      return false;
  }
}

bool isCode(QStringView text) {
  // Text under 50 UTF-16 units is never code, so no scan runs on short snippets.
  if (text.size() < 50) return false;
  int markers = 0;
  // Returns as soon as a second marker is found, so the remaining checks do not run.
  for (int i = 0; i < kMarkerCount; ++i)
    if (hasMarker(i, text) && ++markers >= 2) return true;

  // Fallback: lines are split on '\n' only, and a trailing newline adds an empty last line to the
  // count.
  int lines = 0, indented = 0, codeLike = 0;
  Index start = 0;
  while (true) {
    const Index nl = text.indexOf(QChar('\n'), start);
    const QStringView line = text.mid(start, (nl < 0 ? text.size() : nl) - start);
    ++lines;
    // A line counts as indented when it starts with two spaces or a tab.
    if (line.startsWith(u"  ") || line.startsWith(u"\t")) ++indented;
    if (line.contains(QChar('{')) || line.contains(QChar('}')) || line.contains(QChar(';')) ||
        (line.contains(QChar('(')) && line.contains(QChar(')'))))
      ++codeLike;
    if (nl < 0) break;
    start = nl + 1;
  }
  // The text needs at least four lines, and strictly more than 20% of them must be indented and
  // 20% code-like. For example, 10 lines need at least 3 of each, since 2 > 2.0 is false.
  if (lines <= 3) return false;
  return indented > 0.2 * lines && codeLike > 0.2 * lines;
}

bool isCode(const std::string& utf8) {
  // The UTF-8 bytes are decoded first, so the 50-unit limit and every check count UTF-16 units,
  // not bytes.
  const QString text = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
  return isCode(QStringView(text));
}

namespace {

bool has(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}
bool hasAny(std::string_view text, std::initializer_list<std::string_view> needles) {
  for (auto n : needles)
    if (has(text, n)) return true;
  return false;
}

}  // namespace

// The tests run in a fixed order and the first match decides. So any text with both "class" and
// "extends" is dart, and "import java.util" is already python at the "import " test before the
// java checks run.
std::optional<std::string> detectLanguage(const std::string& source) {
  const std::string_view t(source);
  if (has(t, "import 'package:")) return "dart";
  if (has(t, "class") && has(t, "extends")) return "dart";
  if (has(t, "void main(")) return "dart";
  if (has(t, "@override")) return "dart";
  if ((has(t, "const ") && has(t, "=>")) ||
      hasAny(t, {"function ", "console.log", "require(", "export "}))
    return hasAny(t, {": string", ": number", "interface "}) ? "typescript" : "javascript";
  if (has(t, "def ")) return "python";
  if (has(t, "import ") && !has(t, "import '")) return "python";
  if (has(t, "if __name__ == \"__main__\"")) return "python";
  if (has(t, "self.")) return "python";
  if (has(t, "print(")) return "python";
  if (has(t, "public class")) return "java";
  if (has(t, "public static void main")) return "java";
  if (has(t, "import java.")) return "java";
  if (has(t, "fun ")) return "kotlin";
  if (has(t, "val ")) return "kotlin";
  if (has(t, "import kotlin.")) return "kotlin";
  if (has(t, "import UIKit")) return "swift";
  if (has(t, "func ") && has(t, "->")) return "swift";
  if (has(t, "var ") && has(t, ": ")) return "swift";
  if (has(t, "package main")) return "go";
  if (has(t, "func ") && has(t, "{")) return "go";
  if (has(t, "import (")) return "go";
  if (has(t, "fn ")) return "rust";
  if (has(t, "let mut")) return "rust";
  if (has(t, "use std::")) return "rust";
  if (hasAny(t, {"#include <", "int main(", "std::"}))
    return has(t, "std::") || (has(t, "class") && has(t, "public:")) ? "cpp" : "c";
  if (has(t, "using System")) return "csharp";
  if (has(t, "namespace ")) return "csharp";
  {
    // The text is JSON when its first non-space character is '{' and it holds both a quote and a
    // colon. The UTF-16 view lets isJsSpace decide what counts as leading space.
    const QString q = QString::fromUtf8(source.data(), static_cast<int>(source.size()));
    const QStringView view(q);
    const Index first = skipSpace(view, 0);
    if (at(view, first, '{') && has(t, "\"") && has(t, ":")) return "json";
  }
  if (has(t, ":\n")) return "yaml";
  if (has(t, ": ") && !has(t, ";")) return "yaml";
  if (hasAny(t, {"<!DOCTYPE", "<html", "<div", "<p>"})) return "html";
  if (has(t, "<?xml")) return "xml";
  if (has(t, "<") && has(t, "/>") && !has(t, "<html")) return "xml";
  if (has(t, "{") && has(t, "}") && hasAny(t, {"color:", "margin:", "padding:", "font-"}))
    return "css";
  {
    // The text is upper-cased so SQL keywords match in any case. This is the only check that
    // ignores case.
    const std::string upper =
        QString::fromUtf8(source.data(), static_cast<int>(source.size())).toUpper().toStdString();
    if (hasAny(upper, {"SELECT ", "INSERT INTO", "UPDATE ", "DELETE FROM"})) return "sql";
  }
  if (has(t, "<?php")) return "php";
  if (has(t, "require '")) return "ruby";
  if (has(t, "class ") && has(t, "< ")) return "ruby";
  if (t.starts_with("#!/bin/bash") || t.starts_with("#!/bin/sh")) return "bash";
  if (has(t, "echo ") && has(t, "$")) return "bash";
  // No rule matched. highlight then falls back to dart.
  return std::nullopt;
}

}  // namespace corvane::code_detection
