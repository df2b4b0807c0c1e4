#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"

#include <QStringList>

#include "corvane/core/widgets/material_icons.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"

namespace corvane {

namespace {

constexpr std::size_t kPreviewBytes = 512;

// Where a cut of at most n bytes ends without splitting a UTF-8 sequence.
std::size_t utf8Prefix(const std::string& text, std::size_t n) {
  if (text.size() <= n) return text.size();
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

TileTexts TileTexts::defaults() {
  TileTexts t;
  t.isCode = [](const ClipboardItem&) { return false; };
  t.typeBadge = [](const ClipboardItem& item, bool isCode) -> QString {
    if (item.type == ClipboardItemType::unknown) return {};
    if (item.type == ClipboardItemType::text && isCode) return QStringLiteral("Snippet");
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
      return 0xe26c;  // "notes"
    case ClipboardItemType::image:
      return 0xe3f4;  // "image"
    case ClipboardItemType::file:
      return 0xe24d;  // "insert_drive_file"
    case ClipboardItemType::url:
      return 0xe157;  // "link"
    case ClipboardItemType::html:
      return 0xe86f;  // "code"
    case ClipboardItemType::unknown:
      break;
  }
  return 0xe8fd;  // "help_outline"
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
    case ClipboardItemType::unknown:
      break;
  }
  return QColor(0xB4, 0xB5, 0xC4);
}

QString previewLine(const ClipboardItem& item) {
  const std::string& content = item.content;
  const std::size_t cut = utf8Prefix(content, kPreviewBytes);
  return QString::fromUtf8(content.data(), int(cut)).simplified();
}

}  // namespace corvane
