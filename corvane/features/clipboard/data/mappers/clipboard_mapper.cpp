/*
 * Converts whole lists of history items, outbox entries, tags and item–tag links to and from JSON,
 * each element passing through its data model. Going out, the path is entity to model to JSON;
 * coming in, it is JSON to model to entity. The list helpers do the iteration and the handling of
 * an absent list, and the lambdas here only say how one element crosses.
 */
#include "corvane/features/clipboard/data/mappers/clipboard_mapper.h"

#include "corvane/core/errors/list_mappers.h"

namespace corvane {

using foundation::Json;

ClipboardMapper::JsonList ClipboardMapper::itemsToJson(const Items& items) {
  return mapList(items, [](const ClipboardItem& i) { return itemToModel(i).toJson(); });
}

ClipboardMapper::Items ClipboardMapper::itemsFromJson(const Json& list) {
  // fromJson yields a temporary, so the move-taking toEntity overload runs and the item's fields
  // are moved, not copied, into the entity.
  return fromJsonList(list,
                      [](const Json& j) { return ClipboardItemModel::fromJson(j).toEntity(); });
}

ClipboardMapper::JsonList ClipboardMapper::historyToJson(const History& history) {
  return mapList(history, [](const ClipboardOutbox& e) { return historyToModel(e).toJson(); });
}

ClipboardMapper::History ClipboardMapper::historyFromJson(const Json& list) {
  return fromJsonList(list,
                      [](const Json& j) { return ClipboardOutboxModel::fromJson(j).toEntity(); });
}

ClipboardMapper::JsonList ClipboardMapper::tagsToJson(const Tags& tags) {
  return mapList(tags, [](const Tag& t) { return tagToModel(t).toJson(); });
}

ClipboardMapper::Tags ClipboardMapper::tagsFromJson(const Json& list) {
  return fromJsonList(list, [](const Json& j) { return TagModel::fromJson(j).toEntity(); });
}

ClipboardMapper::JsonList ClipboardMapper::clipboardItemTagsToJson(const ItemTags& links) {
  return mapList(links,
                 [](const ClipboardItemTag& l) { return clipboardItemTagToModel(l).toJson(); });
}

ClipboardMapper::ItemTags ClipboardMapper::clipboardItemTagsFromJson(const Json& list) {
  return fromJsonList(list,
                      [](const Json& j) { return ClipboardItemTagModel::fromJson(j).toEntity(); });
}

ClipboardItemModel ClipboardMapper::itemToModel(const ClipboardItem& item) {
  // The item comes in by const reference, so fromEntity copies it before taking its fields over;
  // the caller's item is untouched.
  return ClipboardItemModel::fromEntity(item);
}

ClipboardOutboxModel ClipboardMapper::historyToModel(const ClipboardOutbox& e) {
  return ClipboardOutboxModel::keepingStatus(e);
}

TagModel ClipboardMapper::tagToModel(const Tag& tag) { return TagModel::fromEntity(tag); }

ClipboardItemTagModel ClipboardMapper::clipboardItemTagToModel(const ClipboardItemTag& link) {
  return ClipboardItemTagModel::fromEntity(link);
}

}  // namespace corvane
