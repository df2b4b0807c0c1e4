#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/time/date_time.h"

namespace corvane {

// One row of clipboard_item_entries, columns in table order. Also the values
// of an insert-or-update, which never writes lastModifiedByDeviceId.
struct ClipboardItemEntry {
  std::string id;
  std::string content;
  std::string contentHash;
  std::string userId;
  int usageCount = 0;
  std::string type;
  foundation::DateTime createdAt;
  foundation::DateTime updatedAt;
  std::optional<foundation::DateTime> deletedAt;
  int version = 0;
  std::string syncStatus = "clean";
  std::optional<std::string> lastModifiedByDeviceId;
  std::optional<foundation::DateTime> lastUsedAt;
  std::optional<std::string> htmlContent;
  std::optional<std::string> imageBytes;  // standard Base64
  std::optional<std::string> filePath;
  bool isPinned = false;
  bool isSnippet = false;
  std::optional<std::string> metadataJson;

  bool operator==(const ClipboardItemEntry&) const = default;
};

// One row of clipboard_outbox_entries, columns in table order.
struct ClipboardOutboxEntry {
  std::string operationId;
  std::string entityId;
  std::string userId;
  std::string operationType;
  std::optional<std::string> payload;  // JSON object text
  std::string deviceId;
  std::string status = "pending";  // never written: inserts take the column default
  std::optional<foundation::DateTime> sentAt;
  int retryCount = 0;
  std::optional<std::string> lastError;
  foundation::DateTime createdAt;

  bool operator==(const ClipboardOutboxEntry&) const = default;
};

}  // namespace corvane
