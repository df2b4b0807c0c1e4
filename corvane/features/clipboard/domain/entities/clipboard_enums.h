#pragma once

#include <string>

#include "corvane/core/clipboard_manager/clipboard_content_type.h"
#include "foundation/text/enum_names.h"

namespace corvane {

// The values of the history's enumerations and their names (what is stored and
// sent); the entities and their data-side twins are both made from these lists.
// clang-format off
#define CORVANE_SYNC_STATUSES(X) \
  X(clean, "clean")              \
  X(dirty, "dirty")              \
  X(pending, "pending")          \
  X(conflict, "conflict")        \
  X(error, "error")              \
  X(unknown, "unknown")
#define CORVANE_OPERATION_TYPES(X) \
  X(insert, "insert")              \
  X(update, "update")              \
  X(delete_, "delete")             \
  X(pin, "pin")                    \
  X(unknown, "unknown")            \
  X(unpin, "unpin")
#define CORVANE_OUTBOX_STATUSES(X) \
  X(pending, "pending")            \
  X(sent, "sent")                  \
  X(failed, "failed")              \
  X(conflict, "conflict")          \
  X(unknown, "unknown")
// clang-format on

CORVANE_NAMED_ENUM(ClipboardItemType, CORVANE_CONTENT_KINDS);
CORVANE_NAMED_ENUM(SyncStatus, CORVANE_SYNC_STATUSES);
CORVANE_NAMED_ENUM(ClipboardOperationType, CORVANE_OPERATION_TYPES);
CORVANE_NAMED_ENUM(ClipboardOutboxStatus, CORVANE_OUTBOX_STATUSES);

// "Link" for url, the value's name otherwise.
std::string label(ClipboardItemType type);

}  // namespace corvane
