#pragma once

#include <optional>
#include <string>

#include "corvane/features/clipboard/domain/entities/clipboard_enums.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// One queued operation on a history item. Not compared by value.
struct ClipboardOutbox {
  ClipboardOperationType operationType = ClipboardOperationType::insert;
  std::string entityId;
  foundation::DateTime createdAt;
  std::string deviceId;
  std::string id;
  std::string userId;
  std::optional<std::string> lastError;
  std::optional<foundation::Json> payload;
  int retryCount = 0;
  std::optional<foundation::DateTime> sentAt;
  ClipboardOutboxStatus status = ClipboardOutboxStatus::unknown;
};

}  // namespace corvane
