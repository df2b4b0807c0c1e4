/*
 * Cuts labels into words and joins them again with single spaces, in sentence case or title case.
 * Both casings share words(), so the separators are dropped and a run of separators never yields
 * an empty word. trimWhiteSpace stands apart and trims both ends of UTF-8 text.
 */
#include "corvane/core/extensions/text_case.h"

#include <QStringList>

namespace corvane {

namespace {

bool isSeparator(QChar c) {
  return c == ' ' || c == '.' || c == '/' || c == '_' || c == '\\' || c == '-';
}
bool isUpperAscii(QChar c) { return c >= 'A' && c <= 'Z'; }

QStringList words(const QString& text) {
  // A text with no lower-case letters is split only at separators, so "HTTP_PORT" gives "HTTP" and
  // "PORT" rather than one word per letter.
  const bool allUpper = text == text.toUpper();
  QStringList out;
  QString word;
  for (QChar c : text) {
    if (isSeparator(c)) {
      if (!word.isEmpty()) out << word;
      word.clear();
      continue;
    }
    // Camel case breaks before each A-Z, so "retentionDays" gives "retention" and "Days". A
    // leading capital just starts the first word, because word is still empty at that point.
    if (!allUpper && isUpperAscii(c) && !word.isEmpty()) {
      out << word;
      word.clear();
    }
    word += c;
  }
  if (!word.isEmpty()) out << word;
  return out;
}

QString capitalised(const QString& word) { return word.left(1).toUpper() + word.mid(1); }

}  // namespace

QString sentenceCase(const QString& text) {
  QStringList parts = words(text);
  for (auto& w : parts) w = w.toLower();
  if (!parts.isEmpty()) parts[0] = capitalised(parts[0]);
  return parts.join(' ');
}

QString titleCase(const QString& text) {
  QStringList parts = words(text);
  for (auto& w : parts) w = capitalised(w.toLower());
  return parts.join(' ');
}

std::string trimWhiteSpace(const std::string& text) {
  const QString q = QString::fromStdString(text);
  // U+FEFF is added to QChar::isSpace's set, so a leading byte-order mark is trimmed too.
  const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
  int b = 0, e = q.size();
  while (b < e && blank(q[b])) ++b;
  while (e > b && blank(q[e - 1])) --e;
  return q.mid(b, e - b).toStdString();
}

}  // namespace corvane
