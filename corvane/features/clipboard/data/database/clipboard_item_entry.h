#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/domain/entities/clipboard_outbox.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The item row's field types: the item's, with the enumerations as their names, the image as
// its standard Base64 and the metadata as its JSON object text.
namespace item_row_types {
using namespace item_types;
using Type = std::string;
using Sync = std::string;
using Image = std::optional<std::string>;
using Metadata = std::optional<std::string>;
}  // namespace item_row_types

// What a new row holds where that is not its kind's empty value; kSync is also the column's
// default.
struct ItemRowInitial {
  static constexpr const char* kSync = "clean";
  static constexpr const char* kType = "";
  static std::optional<std::string> metadata() { return std::nullopt; }
};

// One row of clipboard_item_entries, columns in table order. Also the values
// of an insert-or-update, which never writes lastModifiedByDeviceId.
struct ClipboardItemEntry {
  using I = ItemRowInitial;
#define CORVANE_ITEM_ROW_MEMBER(member, kind, key, column, rowMember, jsonAt, fallback) \
  item_row_types::kind rowMember = fallback;
#define CORVANE_ITEM_ROW_ONLY_MEMBER(member, kind, column) item_row_types::kind member{};
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_ROW_MEMBER, CORVANE_ITEM_ROW_ONLY_MEMBER)
#undef CORVANE_ITEM_ROW_ONLY_MEMBER
#undef CORVANE_ITEM_ROW_MEMBER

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
