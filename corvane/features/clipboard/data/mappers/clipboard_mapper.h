#pragma once

#include <optional>
#include <vector>

#include "corvane/features/clipboard/data/models/clipboard_item_model.h"
#include "corvane/features/clipboard/data/models/clipboard_item_tag_model.h"
#include "corvane/features/clipboard/data/models/clipboard_outbox_model.h"
#include "corvane/features/clipboard/data/models/tag_model.h"
#include "foundation/json/json.h"

namespace corvane {

// List conversions of the persisted history state. Order is kept; an absent
// list (JSON null) gives an absent result; elements read must be objects.
class ClipboardMapper {
 public:
  using Items = std::optional<std::vector<ClipboardItem>>;
  using History = std::optional<std::vector<ClipboardOutbox>>;
  using Tags = std::optional<std::vector<Tag>>;
  using ItemTags = std::optional<std::vector<ClipboardItemTag>>;
  using JsonList = std::optional<std::vector<foundation::Json>>;

  static JsonList itemsToJson(const Items& items);
  static Items itemsFromJson(const foundation::Json& list);
  static JsonList historyToJson(const History& history);
  static History historyFromJson(const foundation::Json& list);
  static JsonList tagsToJson(const Tags& tags);
  static Tags tagsFromJson(const foundation::Json& list);
  static JsonList clipboardItemTagsToJson(const ItemTags& links);
  static ItemTags clipboardItemTagsFromJson(const foundation::Json& list);

  static ClipboardItemModel itemToModel(const ClipboardItem& item);
  // Unlike ClipboardOutboxModel::fromEntity, keeps the entry's status.
  static ClipboardOutboxModel historyToModel(const ClipboardOutbox& entry);
  static TagModel tagToModel(const Tag& tag);
  static ClipboardItemTagModel clipboardItemTagToModel(const ClipboardItemTag& link);
};

}  // namespace corvane
