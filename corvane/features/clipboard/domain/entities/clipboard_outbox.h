#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "corvane/core/domain/field_order.h"
#include "corvane/features/clipboard/domain/entities/clipboard_enums.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The C++ type of each kind of outbox field in the entry (the model and the row say where
// theirs differ).
namespace outbox_types {
using Text = std::string;
using MaybeText = std::optional<std::string>;
using Time = foundation::DateTime;
using MaybeTime = std::optional<foundation::DateTime>;
using Count = int;
using Payload = std::optional<foundation::Json>;  // a JSON object
using Operation = ClipboardOperationType;
using Status = ClipboardOutboxStatus;
}  // namespace outbox_types

// The fields of an outbox entry: the one list that the entry, its model (the JSON form) and
// its database row, with their codecs and equality, are made from. Each is
// X(member, kind, key, column, jsonAt): the JSON key, the column name and the field's place
// in the JSON form. The list is in the table's column order, which is also the order of
// ClipboardOutboxEntry's members; both orders are stored forms: a new field goes last.
// Every field starts value-initialised (an operation insert, a status pending).
// clang-format off
#define CORVANE_OUTBOX_FIELDS(X) \
  X(id,            Text,      "id",             "operation_id",    3) \
  X(entityId,      Text,      "entity_id",      "entity_id",       0) \
  X(userId,        Text,      "user_id",        "user_id",        10) \
  X(operationType, Operation, "operation_type", "operation_type",  4) \
  X(payload,       Payload,   "payload",        "payload",         6) \
  X(deviceId,      Text,      "device_id",      "device_id",       2) \
  X(status,        Status,    "status",         "status",          9) \
  X(sentAt,        MaybeTime, "sent_at",        "sent_at",         8) \
  X(retryCount,    Count,     "retry_count",    "retry_count",     7) \
  X(lastError,     MaybeText, "last_error",     "last_error",      5) \
  X(createdAt,     Time,      "created_at",     "created_at",      1)
// clang-format on

#define CORVANE_OUTBOX_COUNT(...) +1
inline constexpr std::size_t kOutboxFieldCount = 0 CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_COUNT);
#undef CORVANE_OUTBOX_COUNT
#define CORVANE_OUTBOX_JSON_AT(member, kind, key, column, jsonAt) jsonAt,
static_assert(isFieldOrder<kOutboxFieldCount>({CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_JSON_AT)}),
              "two outbox fields share a place in the JSON form");
#undef CORVANE_OUTBOX_JSON_AT

// One queued operation on a history item. Not compared by value.
struct ClipboardOutbox {
#define CORVANE_OUTBOX_MEMBER(member, kind, ...) outbox_types::kind member{};
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_MEMBER)
#undef CORVANE_OUTBOX_MEMBER
};

}  // namespace corvane
