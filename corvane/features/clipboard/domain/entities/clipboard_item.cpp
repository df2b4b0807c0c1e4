#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

#include <cmath>
#include <mutex>
#include <set>
#include <tuple>

#include "corvane/core/platform/source_app/source_app_model.h"
#include "foundation/async/clock.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

// Views read the source application on every build; a bad entry is logged
// only the first time for each item.
bool firstReportFor(const std::string& id) {
  static std::mutex mutex;
  static auto* reported = new std::set<std::string>();
  std::lock_guard lock(mutex);
  return reported->insert(id).second;
}

}  // namespace

ClipboardItem ClipboardItem::empty() {
  ClipboardItem item;
  item.createdAt = foundation::systemClock()->now().toUtc();
  item.updatedAt = foundation::systemClock()->now().toUtc();
  return item;
}

const ClipboardItem& ClipboardItem::emptyValue() {
  static const ClipboardItem* value = new ClipboardItem(empty());
  return *value;
}

ClipboardItem ClipboardItem::copyWith(const ClipboardItemChanges& c) const {
  ClipboardItem out = *this;
  if (c.content) out.content = *c.content;
  if (c.contentHash) out.contentHash = *c.contentHash;
  if (c.htmlContent) out.htmlContent = *c.htmlContent;
  if (c.isPinned) out.isPinned = *c.isPinned;
  if (c.lastUsedAt) out.lastUsedAt = *c.lastUsedAt;
  if (c.metadata) out.metadata = *c.metadata;
  if (c.type) out.type = *c.type;
  if (c.updatedAt) out.updatedAt = *c.updatedAt;
  if (c.usageCount) out.usageCount = *c.usageCount;
  return out;
}

std::optional<SourceApp> ClipboardItem::sourceApp() const {
  if (!metadata.is_object()) return std::nullopt;
  auto it = metadata.find("source_app");
  if (it == metadata.end() || !it->is_object()) return std::nullopt;
  try {
    return SourceAppModel::fromJsonWithIcon(*it).toEntity();
  } catch (...) {
    if (firstReportFor(id)) {
      auto e = std::current_exception();
      foundation::Log("ClipboardItem")
          .warning("Item " + id +
                   " has an unreadable source_app entry: " + foundation::errorText(e));
    }
    return std::nullopt;
  }
}

bool ClipboardItem::getIsSourceAppExcluded(const std::vector<SourceApp>& excludedApps) const {
  const auto app = sourceApp();
  if (!app) return false;
  for (const auto& excluded : excludedApps)
    if (excluded.bundleId == app->bundleId) return true;
  return false;
}

std::string ClipboardItem::userFacingSize() const {
  const std::size_t bytes =
      type == ClipboardItemType::image && imageBytes ? imageBytes->size() : content.size();
  // Whole thousands print as they are; the rest round half away from zero.
  const auto kilobytes = static_cast<long long>(std::llround(static_cast<double>(bytes) / 1000.0));
  return std::to_string(kilobytes) + " KB";
}

bool ClipboardItem::operator==(const ClipboardItem& o) const {
  if (this == &o) return true;
  return std::tie(content, contentHash, createdAt, deletedAt, filePath, htmlContent, id, imageBytes,
                  isPinned, isSnippet, lastUsedAt) ==
             std::tie(o.content, o.contentHash, o.createdAt, o.deletedAt, o.filePath, o.htmlContent,
                      o.id, o.imageBytes, o.isPinned, o.isSnippet, o.lastUsedAt) &&
         foundation::jsonEquals(metadata, o.metadata) &&
         std::tie(syncStatus, type, updatedAt, usageCount, userId, version) ==
             std::tie(o.syncStatus, o.type, o.updatedAt, o.usageCount, o.userId, o.version);
}

}  // namespace corvane
