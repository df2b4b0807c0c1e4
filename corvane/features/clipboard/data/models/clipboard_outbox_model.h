#pragma once

#include <optional>
#include <string>

#include "corvane/features/clipboard/data/models/clipboard_model_enums.h"
#include "corvane/features/clipboard/domain/entities/clipboard_outbox.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The model's field types: the entry's, with the enumerations' data twins.
namespace outbox_model_types {
using namespace outbox_types;
using Operation = ClipboardOperationTypeModel;
using Status = ClipboardOutboxStatusModel;
}  // namespace outbox_model_types

struct ClipboardOutboxModel {
#define CORVANE_OUTBOX_MEMBER(member, kind, ...) outbox_model_types::kind member{};
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_MEMBER)
#undef CORVANE_OUTBOX_MEMBER

  // Field by field, the operation type by name; the status is always pending.
  static ClipboardOutboxModel fromEntity(const ClipboardOutbox& entry);
  // The same, keeping the entry's status (for the history's snapshot).
  static ClipboardOutboxModel keepingStatus(const ClipboardOutbox& entry);
  ClipboardOutbox toEntity() const;

  foundation::Json toJson() const;
  static ClipboardOutboxModel fromJson(const foundation::Json& json);

  bool operator==(const ClipboardOutboxModel& other) const;
};

}  // namespace corvane
