/*
 * Converts a tag between its entity, its data model and JSON; all six fields go to JSON, with the
 * times as ISO 8601 text.
 */
#include "corvane/features/clipboard/data/models/tag_model.h"

#include "corvane/features/clipboard/data/models/json_fields.h"

namespace corvane {

using foundation::Json;

TagModel TagModel::fromEntity(const Tag& t) {
  // Positional braces: the order color, createdAt, id, updatedAt, userId, name must match both
  // structs' member order.
  return TagModel{t.color, t.createdAt, t.id, t.updatedAt, t.userId, t.name};
}

Tag TagModel::toEntity() const { return Tag{color, createdAt, id, updatedAt, userId, name}; }

Json TagModel::toJson() const {
  Json j = Json::object();
  j["color"] = color;
  j["created_at"] = createdAt.toIso8601String();
  j["id"] = id;
  j["updated_at"] = updatedAt.toIso8601String();
  j["user_id"] = userId;
  j["name"] = name;
  return j;
}

TagModel TagModel::fromJson(const Json& json) {
  const json_fields::Reader r(json, "TagModel");
  TagModel m;
  // The first missing or non-text key in this order throws.
  m.color = r.requiredText("color");
  m.createdAt = r.requiredTime("created_at");
  m.id = r.requiredText("id");
  m.updatedAt = r.requiredTime("updated_at");
  m.userId = r.requiredText("user_id");
  m.name = r.requiredText("name");
  return m;
}

}  // namespace corvane
