/*
 * Converts between the clipboard manager's captured data and the history's domain item, in both
 * directions. The kinds cross by name, so a kind that exists on one side only becomes unknown on
 * the other.
 */
#include "corvane/features/clipboard/data/mappers/clipboard_data_mapper.h"

#include "corvane/core/utils/id_generator.h"

namespace corvane {

ClipboardItem ClipboardDataMapper::toDomain(ClipboardData data, const std::string& userId,
                                            const foundation::Clock& clock) {
  ClipboardItem item;
  item.id = IdGenerator::generate();
  item.content = std::move(data.content).value_or("");
  item.contentHash = std::move(data.contentHash).value_or("");
  item.createdAt = data.timestamp;
  item.updatedAt = clock.now().toUtc();
  // Matched by name: the capture's kind name is looked up among the item kinds, and a name with no
  // twin gives unknown.
  item.type = enumFromName<ClipboardItemType>(clipboardContentTypeName(data.type))
                  .value_or(ClipboardItemType::unknown);
  item.filePath = std::move(data.filePath);
  item.htmlContent = std::move(data.htmlContent);
  item.imageBytes = std::move(data.imageBytes);
  // Absent metadata becomes an empty JSON object rather than null.
  item.metadata = data.metadata ? std::move(*data.metadata) : foundation::Json::object();
  item.shareSourceAppIcon();
  item.syncStatus = SyncStatus::pending;
  item.userId = userId;
  return item;
}

ClipboardData ClipboardItemMapper::toInfrastructure(const ClipboardItem& item) {
  ClipboardData data;
  // The item's id, user, sync status and updatedAt are not carried into the capture.
  data.type =
      clipboardContentTypeFromName(enumName(item.type)).value_or(ClipboardContentType::unknown);
  data.contentHash = item.contentHash;
  data.filePath = item.filePath;
  data.htmlContent = item.htmlContent;
  data.imageBytes = item.imageBytes;
  data.metadata = item.storedMetadata();
  data.content = item.content;
  data.timestamp = item.createdAt;
  return data;
}

}  // namespace corvane
