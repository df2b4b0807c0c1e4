#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"

#include <QDateTime>
#include <QLocale>

#include "corvane/core/utils/lru_cache.h"
#include "corvane/l10n/app_localizations.h"
#include "foundation/di/service_locator.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

LruCache<bool>& codeDetectionCache() {
  static LruCache<bool> cache(ClipboardItemCodeExtension::kCacheSize);
  return cache;
}

std::shared_ptr<const SyntaxHighlighter>& highlighterOverride() {
  static std::shared_ptr<const SyntaxHighlighter> highlighter;
  return highlighter;
}

}  // namespace

QString ClipboardUiHelper::userFacingCreatedAt(const ClipboardItem& item) {
  const auto& when = item.lastUsedAt ? *item.lastUsedAt : item.createdAt;
  // Local time: the wall-clock time of UTC would be wrong for anyone away from it.
  const QDateTime local =
      QDateTime::fromMSecsSinceEpoch(when.millisecondsSinceEpoch(), Qt::LocalTime);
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
      return "Text Only";
  }
  return "All Types";
}

std::optional<QString> ClipboardUiHelper::resolveLabel(const RetentionWarning& warning) {
  if (!warning.text) return std::nullopt;
  return I18nTextResolver::resolve(*warning.text);
}

std::optional<QString> ClipboardUiHelper::typeBadgeLabel(const ClipboardItem& item) {
  if (item.type == ClipboardItemType::unknown) return std::nullopt;
  if (item.type == ClipboardItemType::text && ClipboardItemCodeExtension::isCode(item))
    return QString("Snippet");
  return QString::fromStdString(label(item.type));
}

QString I18nTextResolver::resolve(const I18nText& text) {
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
  if (item.type != ClipboardItemType::text && item.type != ClipboardItemType::url) return false;
  auto& cache = codeDetectionCache();
  if (auto cached = cache.get(item.contentHash)) return *cached;
  bool answer = false;
  try {
    auto highlighter = highlighterOverride();
    if (!highlighter) highlighter = foundation::getIt().get<SyntaxHighlighter>();
    answer = highlighter->isCode(item.content);
  } catch (...) {
    foundation::Log("ClipboardItemCodeExtension")
        .info("ClipboardItemCodeExtension.isCode: Failed to detect code. Error: " +
              foundation::errorText(std::current_exception()));
  }
  return cache.put(item.contentHash, answer);
}

}  // namespace corvane
