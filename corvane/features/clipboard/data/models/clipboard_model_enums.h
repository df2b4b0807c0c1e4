#pragma once

#include "corvane/features/clipboard/domain/entities/clipboard_enums.h"

namespace corvane {

// The data side's twins of the entity enumerations, made from the same lists
// and converted by name (enumByName).
CORVANE_NAMED_ENUM(ClipboardItemTypeModel, CORVANE_CONTENT_KINDS);
CORVANE_NAMED_ENUM(SyncStatusModel, CORVANE_SYNC_STATUSES);
CORVANE_NAMED_ENUM(ClipboardOperationTypeModel, CORVANE_OPERATION_TYPES);
CORVANE_NAMED_ENUM(ClipboardOutboxStatusModel, CORVANE_OUTBOX_STATUSES);

}  // namespace corvane
