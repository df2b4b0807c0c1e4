/*
 * Formats clipboard items for display: dates in local time with a fixed English pattern, filter
 * and badge labels, retention texts and the source application's initial. Two process-wide LRU
 * caches hold code detection by content hash and preview bytes by item id. A highlighter set
 * through setHighlighter is used in place of the one from the service locator.
 */
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"

#include <QDateTime>
#include <QLocale>

#include "corvane/core/extensions/file_helper.h"
#include "corvane/core/utils/lru_cache.h"
#include "corvane/l10n/app_localizations.h"
#include "foundation/di/service_locator.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kCodeLog("clipboard", "ClipboardItemCodeExtension");

// A function-local static, so the cache is built on first use.
LruCache<bool>& codeDetectionCache() {
  static LruCache<bool> cache(ClipboardItemCodeExtension::kCacheSize);
  return cache;
}

LruCache<std::shared_ptr<const foundation::Bytes>>& imagePreviewCache() {
  static LruCache<std::shared_ptr<const foundation::Bytes>> cache(
      ClipboardUiHelper::kImageCacheSize);
  return cache;
}

std::shared_ptr<const SyntaxHighlighter>& highlighterOverride() {
  static std::shared_ptr<const SyntaxHighlighter> highlighter;
  return highlighter;
}

}  // namespace

QString ClipboardUiHelper::userFacingCreatedAt(const ClipboardItem& item) {
  // The time of last use is shown when there is one, else the creation time.
  const auto& when = item.lastUsedAt ? *item.lastUsedAt : item.createdAt;
  // Local time: the wall-clock time of UTC would be wrong for anyone away from it.
  const QDateTime local =
      QDateTime::fromMSecsSinceEpoch(when.millisecondsSinceEpoch(), Qt::LocalTime);
  // A fixed US English locale makes the month name and the AM/PM marker independent of the system
  // language.
  return QLocale(QLocale::English, QLocale::UnitedStates)
      .toString(local, QStringLiteral("MMMM d, yyyy h:mm AP"));
}

QString ClipboardUiHelper::resolveFilterTypeLabel(ClipboardItemType type) {
  switch (type) {
    case ClipboardItemType::image:
      return "Image Only";
    case ClipboardItemType::file:
      return "File Only";
    case ClipboardItemType::url:
      return "Link Only";
    case ClipboardItemType::unknown:
      return "All Types";
    case ClipboardItemType::text:
    case ClipboardItemType::html:
      // Text and HTML share one label.
      return "Text Only";
  }
  // Reached only for a value outside the listed enumerators.
  return "All Types";
}

std::optional<QString> ClipboardUiHelper::resolveLabel(const RetentionWarning& warning) {
  if (!warning.text) return std::nullopt;
  return I18nTextResolver::resolve(*warning.text);
}

std::optional<QString> ClipboardUiHelper::typeBadgeLabel(const ClipboardItem& item) {
  if (item.type == ClipboardItemType::unknown) return std::nullopt;
  // Only the text type can show "Snippet", although isCode also accepts URLs.
  if (item.type == ClipboardItemType::text && ClipboardItemCodeExtension::isCode(item))
    return QString("Snippet");
  return QString::fromStdString(label(item.type));
}

bool ClipboardUiHelper::isImageFile(const ClipboardItem& item) {
  return item.filePath && !item.filePath->empty() && FileHelper::isImage(*item.filePath);
}

QString ClipboardUiHelper::sourceAppInitial(const ClipboardItem& item) {
  const auto app = item.sourceApp();
  if (!app || app->name.empty()) return "?";
  return QString::fromStdString(app->name).left(1).toUpper();
}

std::shared_ptr<const foundation::Bytes> ClipboardUiHelper::imagePreviewBytes(
    const ClipboardItem& item) {
  if (!item.imageBytes || item.imageBytes->empty()) return nullptr;
  // Keyed by item id alone, so the bytes first cached for an id are returned until that entry is
  // evicted.
  const std::string key = "clipboard_image_" + item.id;
  auto& cache = imagePreviewCache();
  if (auto cached = cache.get(key)) return *cached;
  // The bytes are copied once into a shared const buffer, which later hits hand out without
  // copying.
  return cache.put(key, std::make_shared<const foundation::Bytes>(*item.imageBytes));
}

QString I18nTextResolver::resolve(const I18nText& text) {
  // Only two keys are translated, and any other key is shown as it stands. A missing value reads
  // as 0 and a missing unit as an empty string.
  if (text.key == "retentionExpiresIn") {
    const auto value = text.intParams.find("value");
    const auto unit = text.stringParams.find("unit");
    auto texts = AppLocalizations::delegate.load(QLocale(QLocale::English));
    return texts->retentionExpiresIn(
        value == text.intParams.end() ? 0 : value->second,
        unit == text.stringParams.end() ? QString() : QString::fromStdString(unit->second));
  }
  if (text.key == "retentionExpired") return "Expired";
  return QString::fromStdString(text.key);
}

void ClipboardItemCodeExtension::setHighlighter(
    std::shared_ptr<const SyntaxHighlighter> highlighter) {
  highlighterOverride() = std::move(highlighter);
}

bool ClipboardItemCodeExtension::isCode(const ClipboardItem& item) {
  // Only text and URL items are checked, so every other type is never code.
  if (item.type != ClipboardItemType::text && item.type != ClipboardItemType::url) return false;
  auto& cache = codeDetectionCache();
  // Cached by content hash, so items with equal content share one answer.
  if (auto cached = cache.get(item.contentHash)) return *cached;
  bool answer = false;
  try {
    auto highlighter = highlighterOverride();
    if (!highlighter) highlighter = foundation::getIt().get<SyntaxHighlighter>();
    answer = highlighter->isCode(item.content);
  } catch (...) {
    kCodeLog.info("ClipboardItemCodeExtension.isCode: Failed to detect code. Error: " +
                  foundation::errorText(std::current_exception()));
  }
  return cache.put(item.contentHash, answer);
}

}  // namespace corvane
