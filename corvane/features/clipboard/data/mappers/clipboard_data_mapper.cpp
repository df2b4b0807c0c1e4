#include "corvane/features/clipboard/data/mappers/clipboard_data_mapper.h"

#include "corvane/core/utils/id_generator.h"

namespace corvane {

ClipboardItem ClipboardDataMapper::toDomain(const ClipboardData& data, const std::string& userId,
                                            const foundation::Clock& clock) {
  ClipboardItem item;
  item.id = IdGenerator::generate();
  item.content = data.content.value_or("");
  item.contentHash = data.contentHash.value_or("");
  item.createdAt = data.timestamp;
  item.updatedAt = clock.now().toUtc();
  item.type = enumFromName<ClipboardItemType>(clipboardContentTypeName(data.type))
                  .value_or(ClipboardItemType::unknown);
  item.filePath = data.filePath;
  item.htmlContent = data.htmlContent;
  item.imageBytes = data.imageBytes;
  item.metadata = data.metadata ? *data.metadata : foundation::Json::object();
  item.shareSourceAppIcon();
  item.syncStatus = SyncStatus::pending;
  item.userId = userId;
  return item;
}

ClipboardData ClipboardItemMapper::toInfrastructure(const ClipboardItem& item) {
  ClipboardData data;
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
