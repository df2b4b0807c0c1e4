#pragma once

#include <optional>
#include <string>

#include "corvane/features/clipboard/data/models/clipboard_model_enums.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/bytes/bytes.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The model's field types: the item's, with the enumerations' data twins.
namespace item_model_types {
using namespace item_types;
using Type = ClipboardItemTypeModel;
using Sync = SyncStatusModel;
}  // namespace item_model_types

// What a new model holds where that is not its kind's empty value: ItemInitial's twins.
struct ItemModelInitial {
  static constexpr SyncStatusModel kSync = SyncStatusModel::clean;
  static constexpr ClipboardItemTypeModel kType = ClipboardItemTypeModel::unknown;
  static foundation::Json metadata() { return ItemInitial::metadata(); }
};

// The JSON and database shape of a history item.
struct ClipboardItemModel {
  using I = ItemModelInitial;
#define CORVANE_ITEM_MEMBER(member, kind, key, column, rowMember, jsonAt, fallback) \
  item_model_types::kind member = fallback;
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_MEMBER, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_MEMBER

  static ClipboardItemModel fromEntity(const ClipboardItem& item);
  // Takes the contents over: a large capture is not copied on the UI thread.
  static ClipboardItemModel fromEntity(ClipboardItem&& item);
  ClipboardItem toEntity() const&;
  ClipboardItem toEntity() &&;

  foundation::Json toJson() const;
  // Throws on a missing required key or a value of the wrong kind.
  static ClipboardItemModel fromJson(const foundation::Json& json);

  bool operator==(const ClipboardItemModel& other) const;
};

}  // namespace corvane
