/*
 * Supplies the texts and marks that a clipboard history row draws: default badge and time
 * functions, a glyph and a colour for each item type, and a one-line preview. previewLine reads no
 * more than the first 512 bytes of the content, cut back to a whole UTF-8 character, and keeps
 * only the first line of that prefix.
 */
#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"

#include <QStringList>
#include <string_view>

#include "corvane/core/widgets/material_icons.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"

namespace corvane {

namespace {

constexpr std::size_t kPreviewBytes = 512;

// Where a cut of at most n bytes ends without splitting a UTF-8 sequence.
std::size_t utf8Prefix(const std::string& text, std::size_t n) {
  // A text that already fits is kept whole; returning here also keeps text[n] in range in the loop
  // below.
  if (text.size() <= n) return text.size();
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

TileTexts TileTexts::defaults() {
  TileTexts t;
  t.isCode = [](const ClipboardItem&) { return false; };
  t.detectingCode = [](const std::shared_ptr<const ClipboardItem>&) { return false; };
  t.typeBadge = [](const ClipboardItem& item, bool isCode) -> QString {
    if (item.type == ClipboardItemType::unknown) return {};
    if (item.type == ClipboardItemType::text && isCode) return QStringLiteral("Snippet");
    // Any other type's label goes through sentenceCase; a text item that is not code gets its
    // plain type label, not "Snippet".
    return sentenceCase(QString::fromStdString(label(item.type)));
  };
  t.timeText = [](const ClipboardItem& item, const foundation::DateTime& now) {
    return QString::fromStdString(ClipboardItemHelper::timeAgo(item, now));
  };
  return t;
}

char16_t typeGlyph(ClipboardItemType type) {
  switch (type) {
    case ClipboardItemType::text:
      return material_icons::kNotes;
    case ClipboardItemType::image:
      return material_icons::kImage;
    case ClipboardItemType::file:
      return material_icons::kInsertDriveFile;
    case ClipboardItemType::url:
      return material_icons::kLink;
    case ClipboardItemType::html:
      return material_icons::kCode;
    case ClipboardItemType::unknown:
      // Unknown falls out of the switch to the help glyph, as does any value the switch does not
      // name.
      break;
  }
  return material_icons::kHelpOutline;
}

QColor typeColor(ClipboardItemType type) {
  switch (type) {
    case ClipboardItemType::text:
      return QColor(0x8E, 0xF0, 0xB1);
    case ClipboardItemType::image:
      return QColor(0xFF, 0xA1, 0xAC);
    case ClipboardItemType::file:
      return QColor(0xFF, 0xE6, 0xA8);
    case ClipboardItemType::url:
      return QColor(0x7C, 0x6F, 0xFF);
    case ClipboardItemType::html:
    // HTML shares the neutral fallback colour with the unknown type.
    case ClipboardItemType::unknown:
      break;
  }
  return QColor(0xB4, 0xB5, 0xC4);
}

QString previewLine(const ClipboardItem& item) {
  const std::string& content = item.content;
  const std::string_view start(content.data(), utf8Prefix(content, kPreviewBytes));
  const std::size_t newline = start.find('\n');
  // With no line break in the prefix, the whole prefix is returned as the line, with nothing
  // added.
  if (newline == std::string_view::npos) return QString::fromUtf8(start.data(), int(start.size()));
  std::string_view first = start.substr(0, newline);
  // A CRLF break leaves a carriage return before the '\n', dropped here: "a\r\nb" gives "a" and
  // then "a…".
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  QString line = QString::fromUtf8(first.data(), int(first.size()));
  // More lines follow: the line ends in an ellipsis, as a cut line does. A final line
  // break (a terminal's copy) or blank lines after it are no more lines.
  const std::string_view rest = start.substr(newline + 1);
  // Only whitespace after the break adds nothing: "x\n\n  " gives "x", while "x\ny" gives "x…".
  if (rest.find_first_not_of(" \t\r\n") != std::string_view::npos) line += QChar(0x2026);
  return line;
}

}  // namespace corvane
