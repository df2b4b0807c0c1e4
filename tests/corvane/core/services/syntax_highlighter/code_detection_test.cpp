/*
 * Tests the code detector. Each numbered marker check must agree with its regular expression as
 * ECMAScript would read it, both on a hand-written table and on 20000 random texts, and worked
 * cases pin down the isCode and detectLanguage rules. The expressions run through
 * QRegularExpression, whose PCRE syntax reads some of them differently, so asEcmaScript rewrites
 * each pattern first. Some inputs are built very large, with openers that never close, and the
 * checks must still finish and report no match.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <random>

#include "corvane/core/services/syntax_highlighter/code_detection.h"

using namespace corvane::code_detection;

namespace {

// The expression as ECMAScript reads it, for PCRE: \s over Unicode
// white space (\w and \b stay ASCII as without the Unicode option), and for
// the multi-line marker a $ that is a line end or the very end (PCRE's $
// would also match before a final line feed).
QRegularExpression asEcmaScript(int index) {
  // The pattern text is read from kMarkerPatterns as Latin-1.
  QString p = QString::fromLatin1(kMarkerPatterns[index]);
  const QString space =
      "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
      "\\x{205F}\\x{3000}\\x{FEFF}";
  // The any-character class is rewritten before \s, because the next replace would otherwise turn
  // the \s inside it into a bracket expression.
  p.replace("[\\s\\S]", "(?s:.)");
  p.replace("\\s", "[" + space + "]");
  // Only pattern 16 gets the rewritten $.
  if (index == 16) p.replace("$", "(?=[\\n\\r\\x{2028}\\x{2029}]|\\z)");
  QRegularExpression re(p);
  // An invalid rewrite fails the calling test here, instead of quietly never matching.
  EXPECT_TRUE(re.isValid()) << p.toStdString() << re.errorString().toStdString();
  return re;
}

QString repeat(const QString& s, int n) {
  QString out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST(CodeDetection, MarkersMatchTheirExpressionsOnATable) {
  struct Case {
    int marker;
    const char16_t* text;
    bool match;
  };
  // Each marker has cases on both sides of its rule, and every case is also run through its
  // expression, so a wrong table entry shows up as a failure of its own.
  const Case cases[] = {
      {0, u"function foo (", true},
      {0, u"functions foo(", false},
      {0, u"xfunction foo(", false},
      {0, u"function\u3000f(", true},
      {1, u"class A", true},
      {1, u"subclass A", false},
      {2, u"def  run(x)", true},
      {2, u"def run x(", false},
      {3, u"public static void", true},
      {3, u"public  String", true},
      {3, u"public static", false},
      {4, u"private int", true},
      {5, u"const x = 1", true},
      {5, u"const x", false},
      {6, u"let y=2", true},
      {7, u"var _ =", true},
      {8, u"import .x", true},
      {8, u"import", false},
      {9, u"from '../a'", true},
      {9, u"from \"\"a", false},
      {10, u"require ('x')", true},
      {10, u"require(x)", false},
      {11, u"  #include <a>", true},
      {11, u"x #include <a>", false},
      {12, u"\npackage main", true},
      {12, u"package ", false},
      {13, u"a => b", true},
      {14, u"{ a }", true},
      {14, u"} {", false},
      {15, u"[x]", true},
      {15, u"]x[", false},
      {16, u"a;  \nb", true},
      {16, u"a; b", false},
      {16, u"a;\u2028", true},
      {16, u"a; \t", true},
      {17, u" {\"k\": 1}", true},
      {17, u"{\"k\"}:", false},
      {17, u"x {\"k\": 1}", false},
      {17, u"{\"\" \"k\" :}", true},
      {17, u"{\"k\u00e9\": 1}", false},
      {18, u"<div>", true},
      {18, u"< div>", false},
      {18, u"<1> <a", false},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(hasMarker(c.marker, text), c.match) << c.marker << " " << text.toStdString();
    EXPECT_EQ(asEcmaScript(c.marker).match(text).hasMatch(), c.match)
        << "the table itself, marker " << c.marker << " " << text.toStdString();
  }
}

TEST(CodeDetection, MarkersAgreeWithTheirExpressionsOnRandomText) {
  const QStringList pieces = {
      "function", "class",    "def",     "public", "private", "static", "void",
      "int",      "String",   "const",   "let",    "var",     "import", "from",
      "require",  "#include", "package", "=>",     "{",       "}",      "[",
      "]",        "<",        ">",       ";",      ":",       "\"",     "'",
      "(",        ")",        "=",       ".",      "/",       "_",      "a",
      "Z",        "9",        "x",       " ",      "  ",      "\t",     "\n",
      "\r",       "\u00a0",   "\u2028",  "\u3000", "\ufeff",  "\u00e9", "-",
  };
  std::vector<QRegularExpression> expressions;
  for (int i = 0; i < kMarkerCount; ++i) expressions.push_back(asEcmaScript(i));
  // A fixed seed gives the same texts on every run, so any failing text can be reproduced.
  std::mt19937 random(20251215);
  // Each text joins 0 to 12 pieces, mixing keywords, punctuation and Unicode spaces such as
  // U+3000, which \s covers in ECMAScript.
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pieces.size()) - 1);
  for (int round = 0; round < 20000; ++round) {
    QString text;
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    for (int i = 0; i < kMarkerCount; ++i) {
      // ASSERT stops at the first disagreement, so the message shows a single failing text.
      ASSERT_EQ(hasMarker(i, text), expressions[i].match(text).hasMatch())
          << "marker " << i << " on \"" << text.toStdString() << "\"";
    }
  }
}

TEST(CodeDetection, IsCodeRule) {
  // 49 units with two markers (5 and 13) are not code; 50 are.
  const QString two = "const f = () => 1;";
  // The text is padded with x to 49 and then 50 UTF-16 units; both versions carry the same
  // markers, so only the length decides.
  EXPECT_FALSE(isCode(QStringView(two + QString(49 - two.size(), 'x'))));
  EXPECT_TRUE(isCode(QStringView(two + QString(50 - two.size(), 'x'))));
  // One marker on a single line is not enough.
  EXPECT_FALSE(isCode(QStringView("{" + QString(58, 'a') + "}")));

  // Builds ten lines, of which the first `indented` start with two spaces and the last `codeLike`
  // end in " ;x", so the two counts can be set independently.
  const auto lines = [](int indented, int codeLike) {
    QStringList out;
    for (int i = 0; i < 10; ++i) {
      QString line = i < indented ? "  words here" : "words here";
      if (i >= 10 - codeLike) line += " ;x";
      out << line;
    }
    return out.join('\n');
  };
  // Three indented lines and three code-like lines make code; lowering either count to two does
  // not.
  EXPECT_TRUE(isCode(QStringView(lines(3, 3))));
  EXPECT_FALSE(isCode(QStringView(lines(2, 2))));
  EXPECT_FALSE(isCode(QStringView(lines(3, 2))));
  // This case uses the std::string overload; 21 units of text plus 40 z's gives 61, past the 50
  // that the first case needs.
  EXPECT_TRUE(isCode(std::string("import os\nfrom 'x' y\n") + std::string(40, 'z')))
      << "markers 8 and 9";
}

TEST(CodeDetection, AdversarialTextsStayFast) {
  // Truncated JSON: an opener and many quoted words, no closing brace.
  const QString json = "{" + repeat("\"key\": \"value\", ", 2000);
  // Each input repeats an opener thousands of times with no closer, and each check must end with
  // no match.
  EXPECT_FALSE(hasMarker(17, json));
  EXPECT_FALSE(hasMarker(14, repeat("{", 30000)));
  EXPECT_FALSE(hasMarker(18, repeat("<a", 15000)));
  EXPECT_FALSE(hasMarker(16, repeat("; x", 10000)));
  EXPECT_FALSE(isCode(QStringView(json)));
}

TEST(CodeDetection, DetectLanguageRules) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"import 'package:flutter/material.dart';", "dart"},
      {"class A extends B {}", "dart"},
      {"const f = () => 1", "javascript"},
      {"function x(a: string) {}", "typescript"},
      {"function x() { return $; }", "javascript"},
      {"def run():\n  end", "python"},
      {"import os", "python"},
      {"public class Main { static void Main(string[] a) {} }", "java"},
      {"fun main() {}", "kotlin"},
      {"func f() -> Int {}", "swift"},
      {"package main\n", "go"},
      {"fn main() {}", "rust"},
      {"#include <stdio.h>\nint main() {}", "c"},
      {"#include <vector>\nstd::vector<int> v;", "cpp"},
      {"using System;", "csharp"},
      {"  {\"a\": 1}  ", "json"},
      {"key:\n  value", "yaml"},
      {"<div>hi</div>;", "html"},
      {"<?xml version=\"1.0\"?>;", "xml"},
      {"<br/>;", "xml"},
      {"a { color:red; }", "css"},
      {"select * from t where a = 1;", "sql"},
      {"<?php echo 1; ?>", "php"},
      {"require 'json';", "ruby"},
      {"#!/bin/bash\nls;", "bash"},
      {"\n#!/bin/bash\nls;", std::nullopt},
      {"echo $HOME;", "bash"},
      {"nothing to see;", std::nullopt},
  };
  // The cases cover one sample per language id, plus two that give none: a shebang that is not on
  // the first line, and plain words.
  for (const auto& [text, expected] : cases) EXPECT_EQ(detectLanguage(text), expected) << text;
}
