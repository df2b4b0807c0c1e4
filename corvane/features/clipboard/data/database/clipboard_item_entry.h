#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "corvane/features/clipboard/domain/entities/clipboard_outbox.h"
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

// The outbox row's field types: the entry's, with the enumerations as their names and the
// payload as its JSON text.
namespace outbox_row_types {
using namespace outbox_types;
using Payload = std::optional<std::string>;
using Operation = std::string;
using Status = std::string;  // never written: inserts take the column default, "pending"
}  // namespace outbox_row_types

// One row of clipboard_outbox_entries, columns in table order.
struct ClipboardOutboxEntry {
#define CORVANE_OUTBOX_MEMBER(member, kind, ...) outbox_row_types::kind member{};
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_MEMBER)
#undef CORVANE_OUTBOX_MEMBER

  bool operator==(const ClipboardOutboxEntry&) const = default;
};

}  // namespace corvane
