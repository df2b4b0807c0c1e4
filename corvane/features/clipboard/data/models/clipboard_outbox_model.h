#pragma once

#include <optional>
#include <string>

#include "corvane/features/clipboard/data/models/clipboard_model_enums.h"
#include "corvane/features/clipboard/domain/entities/clipboard_outbox.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

struct ClipboardOutboxModel {
  std::string entityId;
  foundation::DateTime createdAt;
  std::string deviceId;
  std::string id;
  ClipboardOperationTypeModel operationType = ClipboardOperationTypeModel::insert;
  std::optional<std::string> lastError;
  std::optional<foundation::Json> payload;
  int retryCount = 0;
  std::optional<foundation::DateTime> sentAt;
  ClipboardOutboxStatusModel status = ClipboardOutboxStatusModel::pending;
  std::string userId;

  // Field by field, the operation type by name; the status is always pending.
  static ClipboardOutboxModel fromEntity(const ClipboardOutbox& entry);
  ClipboardOutbox toEntity() const;

  foundation::Json toJson() const;
  static ClipboardOutboxModel fromJson(const foundation::Json& json);

  bool operator==(const ClipboardOutboxModel& other) const;
};

}  // namespace corvane
