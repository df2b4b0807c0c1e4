#pragma once

#include "corvane/core/extensions/text_case.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "corvane/core/extensions/text_case.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The texts a history row shows, as functions so the shared presentation helpers can be put
// in; the defaults are small stand-ins of our own.
struct TileTexts {
  // Whether a text item counts as code (its badge then reads "Snippet"). Default: never.
  std::function<bool(const ClipboardItem&)> isCode;
  // Whether that is still being worked out off the UI thread (a large text): isCode answers no
  // until then, and the row is worked out again after. Default: never.
  std::function<bool(const std::shared_ptr<const ClipboardItem>&)> detectingCode;
  // The type badge's label; empty for no badge. Default: "Snippet" for code, nothing for the
  // unknown type, else the type's label in sentence case.
  std::function<QString(const ClipboardItem&, bool isCode)> typeBadge;
  // The time since the item was last used. Default: ClipboardItemHelper::timeAgo.
  std::function<QString(const ClipboardItem&, const foundation::DateTime& now)> timeText;

  // The badge a hovered row shows beside the type badge (the retention warning); nothing by
  // default.
  std::function<std::optional<std::pair<QString, QColor>>(const ClipboardItem&)> hoverBadge;

  static TileTexts defaults();
};

// The glyph (Material icon font) and the colour that mark an item's type.
char16_t typeGlyph(ClipboardItemType type);
QColor typeColor(ClipboardItemType type);

// The first line of the item's content for the row, with an ellipsis when more text follows,
// read from a bounded prefix so a very large text costs no more than a short one.
QString previewLine(const ClipboardItem& item);

}  // namespace corvane
