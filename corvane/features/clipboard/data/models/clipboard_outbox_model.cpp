#include "corvane/features/clipboard/data/models/clipboard_outbox_model.h"

#include <tuple>

#include "corvane/features/clipboard/data/models/json_fields.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

namespace corvane {

using foundation::Json;

ClipboardOutboxModel ClipboardOutboxModel::fromEntity(const ClipboardOutbox& e) {
  ClipboardOutboxModel m;
  m.entityId = e.entityId;
  m.createdAt = e.createdAt;
  m.deviceId = e.deviceId;
  m.id = e.id;
  m.operationType = enumByName<ClipboardOperationTypeModel>(e.operationType)
                        .value_or(ClipboardOperationTypeModel::unknown);
  m.lastError = e.lastError;
  m.payload = e.payload;
  m.retryCount = e.retryCount;
  m.sentAt = e.sentAt;
  m.status = ClipboardOutboxStatusModel::pending;
  m.userId = e.userId;
  return m;
}

ClipboardOutbox ClipboardOutboxModel::toEntity() const {
  ClipboardOutbox e;
  e.operationType =
      enumByName<ClipboardOperationType>(operationType).value_or(ClipboardOperationType::unknown);
  e.entityId = entityId;
  e.createdAt = createdAt;
  e.deviceId = deviceId;
  e.id = id;
  e.userId = userId;
  e.lastError = lastError;
  e.payload = payload;
  e.retryCount = retryCount;
  e.sentAt = sentAt;
  e.status = enumByName<ClipboardOutboxStatus>(status).value_or(ClipboardOutboxStatus::unknown);
  return e;
}

Json ClipboardOutboxModel::toJson() const {
  Json j = Json::object();
  j["entity_id"] = entityId;
  j["created_at"] = createdAt.toIso8601String();
  j["device_id"] = deviceId;
  j["id"] = id;
  j["operation_type"] = enumName(operationType);
  j["last_error"] = json_fields::textJson(lastError);
  j["payload"] = payload ? *payload : Json(nullptr);
  j["retry_count"] = retryCount;
  j["sent_at"] = json_fields::timeJson(sentAt);
  j["status"] = enumName(status);
  j["user_id"] = userId;
  return j;
}

ClipboardOutboxModel ClipboardOutboxModel::fromJson(const Json& json) {
  const json_fields::Reader r(json, "ClipboardOutboxModel");
  ClipboardOutboxModel m;
  m.entityId = r.requiredText("entity_id");
  m.createdAt = r.requiredTime("created_at");
  m.deviceId = r.requiredText("device_id");
  m.id = r.requiredText("id");
  if (auto name = r.optionalText("operation_type"))
    m.operationType = enumFromName<ClipboardOperationTypeModel>(*name).value_or(
        ClipboardOperationTypeModel::unknown);
  m.lastError = r.optionalText("last_error");
  if (const Json* payload = r.field("payload")) {
    if (!payload->is_object()) r.bad("payload", "is not an object");
    m.payload = *payload;
  }
  m.retryCount = r.smallInteger("retry_count", 0);
  m.sentAt = r.optionalTime("sent_at");
  if (auto name = r.optionalText("status"))
    m.status = enumFromName<ClipboardOutboxStatusModel>(*name).value_or(
        ClipboardOutboxStatusModel::unknown);
  m.userId = r.requiredText("user_id");
  return m;
}

bool ClipboardOutboxModel::operator==(const ClipboardOutboxModel& o) const {
  const bool samePayload = payload.has_value() == o.payload.has_value() &&
                           (!payload || foundation::jsonEquals(*payload, *o.payload));
  return samePayload && std::tie(entityId, createdAt, deviceId, id, lastError, operationType,
                                 retryCount, sentAt, status, userId) ==
                            std::tie(o.entityId, o.createdAt, o.deviceId, o.id, o.lastError,
                                     o.operationType, o.retryCount, o.sentAt, o.status, o.userId);
}

}  // namespace corvane
