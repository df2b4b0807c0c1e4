#include "corvane/features/clipboard/data/models/clipboard_item_model.h"

#include <tuple>

#include "corvane/features/clipboard/data/models/json_fields.h"

namespace corvane {

using foundation::Json;

ClipboardItemModel ClipboardItemModel::fromEntity(const ClipboardItem& item) {
  return fromEntity(ClipboardItem(item));
}

ClipboardItemModel ClipboardItemModel::fromEntity(ClipboardItem&& item) {
  ClipboardItemModel m;
  m.content = std::move(item.content);
  m.contentHash = std::move(item.contentHash);
  m.createdAt = item.createdAt;
  m.deletedAt = item.deletedAt;
  m.filePath = std::move(item.filePath);
  m.htmlContent = std::move(item.htmlContent);
  m.id = item.id;
  m.imageBytes = std::move(item.imageBytes);
  m.isPinned = item.isPinned;
  m.isSnippet = item.isSnippet;
  m.lastUsedAt = item.lastUsedAt;
  m.metadata = item.storedMetadata();
  m.syncStatus = enumByName(item.syncStatus, SyncStatusModel::unknown);
  m.version = item.version;
  m.type = enumByName(item.type, ClipboardItemTypeModel::unknown);
  m.updatedAt = item.updatedAt;
  m.usageCount = item.usageCount;
  m.userId = item.userId;
  return m;
}

ClipboardItem ClipboardItemModel::toEntity() const& { return ClipboardItemModel(*this).toEntity(); }

ClipboardItem ClipboardItemModel::toEntity() && {
  ClipboardItem item;
  item.content = std::move(content);
  item.contentHash = std::move(contentHash);
  item.createdAt = createdAt;
  item.deletedAt = deletedAt;
  item.filePath = std::move(filePath);
  item.htmlContent = std::move(htmlContent);
  item.id = std::move(id);
  item.imageBytes = std::move(imageBytes);
  item.isPinned = isPinned;
  item.isSnippet = isSnippet;
  item.lastUsedAt = lastUsedAt;
  item.metadata = std::move(metadata);
  item.shareSourceAppIcon();
  item.syncStatus = enumByName(syncStatus, SyncStatus::unknown);
  item.type = enumByName(type, ClipboardItemType::unknown);
  item.updatedAt = updatedAt;
  item.usageCount = usageCount;
  item.userId = std::move(userId);
  item.version = version;
  return item;
}

Json ClipboardItemModel::toJson() const {
  Json j = Json::object();
  j["content"] = content;
  j["content_hash"] = contentHash;
  j["created_at"] = createdAt.toIso8601String();
  j["deleted_at"] = json_fields::timeJson(deletedAt);
  j["file_path"] = json_fields::textJson(filePath);
  j["html_content"] = json_fields::textJson(htmlContent);
  j["id"] = id;
  if (imageBytes) {
    Json bytes = Json::array();
    for (auto b : *imageBytes) bytes.push_back(static_cast<int>(b));
    j["image_bytes"] = std::move(bytes);
  } else {
    j["image_bytes"] = nullptr;
  }
  j["is_pinned"] = isPinned;
  j["is_snippet"] = isSnippet;
  j["last_used_at"] = json_fields::timeJson(lastUsedAt);
  j["metadata"] = metadata;
  j["sync_status"] = enumName(syncStatus);
  j["version"] = version;
  j["type"] = enumName(type);
  j["updated_at"] = updatedAt.toIso8601String();
  j["usage_count"] = usageCount;
  j["user_id"] = userId;
  return j;
}

ClipboardItemModel ClipboardItemModel::fromJson(const Json& json) {
  const json_fields::Reader r(json, "ClipboardItemModel");
  ClipboardItemModel m;
  m.content = r.requiredText("content");
  m.contentHash = r.requiredText("content_hash");
  m.createdAt = r.requiredTime("created_at");
  m.deletedAt = r.optionalTime("deleted_at");
  m.filePath = r.optionalText("file_path");
  m.htmlContent = r.optionalText("html_content");
  m.id = r.requiredText("id");
  if (const Json* bytes = r.field("image_bytes")) {
    if (!bytes->is_array()) r.bad("image_bytes", "is not an array");
    foundation::Bytes out;
    out.reserve(bytes->size());
    for (const auto& b : *bytes) {
      const std::int64_t v = r.truncated(b, "image_bytes");
      if (v < 0 || v > 255) r.bad("image_bytes", "holds a value that is not a byte");
      out.push_back(static_cast<std::uint8_t>(v));
    }
    m.imageBytes = std::move(out);
  }
  m.isPinned = r.flag("is_pinned", false);
  m.isSnippet = r.flag("is_snippet", false);
  m.lastUsedAt = r.optionalTime("last_used_at");
  if (const Json* meta = r.field("metadata")) {
    if (!meta->is_object()) r.bad("metadata", "is not an object");
    m.metadata = *meta;
  }
  const auto syncName = r.optionalText("sync_status");
  m.syncStatus = syncName
                     ? enumFromName<SyncStatusModel>(*syncName).value_or(SyncStatusModel::clean)
                     : SyncStatusModel::clean;
  m.version = r.smallInteger("version", 0);
  const auto typeName = r.optionalText("type");
  m.type = typeName ? enumFromName<ClipboardItemTypeModel>(*typeName).value_or(
                          ClipboardItemTypeModel::unknown)
                    : ClipboardItemTypeModel::unknown;
  m.updatedAt = r.requiredTime("updated_at");
  m.usageCount = r.smallInteger("usage_count", 0);
  m.userId = r.requiredText("user_id");
  return m;
}

bool ClipboardItemModel::operator==(const ClipboardItemModel& o) const {
  return std::tie(content, contentHash, createdAt, deletedAt, filePath, htmlContent, id, imageBytes,
                  isPinned, isSnippet, lastUsedAt) ==
             std::tie(o.content, o.contentHash, o.createdAt, o.deletedAt, o.filePath, o.htmlContent,
                      o.id, o.imageBytes, o.isPinned, o.isSnippet, o.lastUsedAt) &&
         foundation::jsonEquals(metadata, o.metadata) &&
         std::tie(syncStatus, type, updatedAt, usageCount, userId, version) ==
             std::tie(o.syncStatus, o.type, o.updatedAt, o.usageCount, o.userId, o.version);
}

}  // namespace corvane
