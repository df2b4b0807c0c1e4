#pragma once

#include <optional>
#include <string>

#include "corvane/features/clipboard/data/models/clipboard_model_enums.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/bytes/bytes.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The JSON and database shape of a history item.
struct ClipboardItemModel {
  std::string content;
  std::string contentHash;
  foundation::DateTime createdAt;
  std::optional<foundation::DateTime> deletedAt;
  std::optional<std::string> filePath;
  std::optional<std::string> htmlContent;
  std::string id;
  std::optional<foundation::Bytes> imageBytes;
  bool isPinned = false;
  bool isSnippet = false;
  std::optional<foundation::DateTime> lastUsedAt;
  foundation::Json metadata = foundation::Json::object();
  SyncStatusModel syncStatus = SyncStatusModel::clean;
  int version = 0;
  ClipboardItemTypeModel type = ClipboardItemTypeModel::unknown;
  foundation::DateTime updatedAt;
  int usageCount = 0;
  std::string userId;

  static ClipboardItemModel fromEntity(const ClipboardItem& item);
  // Takes the contents over: a large capture is not copied on the UI thread.
  static ClipboardItemModel fromEntity(ClipboardItem&& item);
  ClipboardItem toEntity() const&;
  ClipboardItem toEntity() &&;

  foundation::Json toJson() const;
  // Throws on a missing required key or a value of the wrong kind.
  static ClipboardItemModel fromJson(const foundation::Json& json);

  bool operator==(const ClipboardItemModel& other) const;
};

}  // namespace corvane
