/*
 * Converts a link between a history item and a tag to and from its entity and its JSON form, with
 * both times written as ISO 8601 text.
 */
#include "corvane/features/clipboard/data/models/clipboard_item_tag_model.h"

#include "corvane/features/clipboard/data/models/json_fields.h"

namespace corvane {

using foundation::Json;

ClipboardItemTagModel ClipboardItemTagModel::fromEntity(const ClipboardItemTag& l) {
  // Braced initialisation is positional, so the four values must follow each struct's member
  // order.
  return ClipboardItemTagModel{l.clipboardItemId, l.createdAt, l.tagId, l.updatedAt};
}

ClipboardItemTag ClipboardItemTagModel::toEntity() const {
  return ClipboardItemTag{clipboardItemId, createdAt, tagId, updatedAt};
}

Json ClipboardItemTagModel::toJson() const {
  Json j = Json::object();
  j["clipboard_item_id"] = clipboardItemId;
  j["created_at"] = createdAt.toIso8601String();
  j["tag_id"] = tagId;
  j["updated_at"] = updatedAt.toIso8601String();
  return j;
}

ClipboardItemTagModel ClipboardItemTagModel::fromJson(const Json& json) {
  const json_fields::Reader r(json, "ClipboardItemTagModel");
  ClipboardItemTagModel m;
  // Keys are read in this order, so the first missing or wrong one names the error.
  m.clipboardItemId = r.requiredText("clipboard_item_id");
  m.createdAt = r.requiredTime("created_at");
  m.tagId = r.requiredText("tag_id");
  m.updatedAt = r.requiredTime("updated_at");
  return m;
}

}  // namespace corvane
