#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "corvane/core/services/syntax_highlighter/syntax_highlighter.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/domain/retention/retention_policy.h"

namespace corvane {

// Texts the history views show for an item. UI thread only.
struct ClipboardUiHelper {
  // When the item was last copied (or created), in local time:
  // "March 1, 2025 1:03 PM".
  static QString userFacingCreatedAt(const ClipboardItem& item);
  // "All Types" for unknown, "Text Only" for text and html, and so on.
  static QString resolveFilterTypeLabel(ClipboardItemType type);
  // The badge text of a retention warning; nothing when it carries none.
  static std::optional<QString> resolveLabel(const RetentionWarning& warning);
  // "Snippet" for code, "Link" for url, the type's name otherwise; nothing for unknown.
  static std::optional<QString> typeBadgeLabel(const ClipboardItem& item);
  // A file item whose path names an image format.
  static bool isImageFile(const ClipboardItem& item);
  // The letter of the avatar shown without an icon: the application name's
  // first character in upper case, "?" without an application or a name.
  static QString sourceAppInitial(const ClipboardItem& item);
  // One shared copy of an image item's bytes per item id (the newest 200),
  // so that redraws reuse it; nothing for an item without bytes.
  static std::shared_ptr<const foundation::Bytes> imagePreviewBytes(const ClipboardItem& item);
  static constexpr std::size_t kImageCacheSize = 200;
};

struct I18nTextResolver {
  static QString resolve(const I18nText& text);
};

// Tells that the code detection of a large text has ended (its answer is stored).
class CodeDetectionNotifier : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void detected(const QString& contentHash);
};

// Code detection of an item, one answer per content hash (the newest 200).
struct ClipboardItemCodeExtension {
  static constexpr std::size_t kCacheSize = 200;
  // Above this many bytes a text is looked at off the UI thread (detectLater): the rule reads
  // all of it, seconds for a copy of many megabytes.
  static constexpr std::size_t kInlineBytes = 64 * 1024;
  // Text and url items only; other types are never code and never cached. Without its answer
  // yet, false (not stored) for an item without its large parts (its cut text may not be what
  // the whole says) and for a text whose detection runs off the UI thread.
  static bool isCode(const ClipboardItem& item);
  // For a large text not yet known: its detection starts on the thread pool (once per content
  // hash) and true is returned until notifier() tells its answer is stored.
  static bool detectLater(const std::shared_ptr<const ClipboardItem>& item);
  static CodeDetectionNotifier* notifier();
  // The highlighter asked (the one in the service locator when none is set).
  static void setHighlighter(std::shared_ptr<const SyntaxHighlighter> highlighter);
};

}  // namespace corvane
