/*
 * Converts an outbox entry between its domain entity, its data model and JSON. As with the item
 * model, each per-field step is generated from the one list CORVANE_OUTBOX_FIELDS, and a field's
 * kind picks its writer and reader. The two ways in from an entity differ only in the status:
 * keepingStatus copies it, while fromEntity replaces it with pending.
 */
#include "corvane/features/clipboard/data/models/clipboard_outbox_model.h"

#include <array>
#include <utility>

#include "corvane/features/clipboard/data/models/json_fields.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

namespace corvane {

using foundation::Json;

namespace {

// Between the entry's and the model's field types: the enumerations go by name.
template <typename T>
const T& converted(const T& v) {
  // Returns the same value, which the assignment then copies; the entry is left as it was.
  return v;
}
ClipboardOperationTypeModel converted(ClipboardOperationType v) {
  return enumByName(v, ClipboardOperationTypeModel::unknown);
}
ClipboardOperationType converted(ClipboardOperationTypeModel v) {
  return enumByName(v, ClipboardOperationType::unknown);
}
ClipboardOutboxStatusModel converted(ClipboardOutboxStatus v) {
  return enumByName(v, ClipboardOutboxStatusModel::unknown);
}
ClipboardOutboxStatus converted(ClipboardOutboxStatusModel v) {
  return enumByName(v, ClipboardOutboxStatus::unknown);
}

// How the outbox's own kinds of field are written to JSON.
using json_fields::jsonValue;
// An absent payload is written as JSON null, which readPayload reads back as absent.
Json jsonValue(const std::optional<Json>& payload) { return payload ? *payload : Json(nullptr); }
Json jsonValue(ClipboardOperationTypeModel v) { return enumName(v); }
Json jsonValue(ClipboardOutboxStatusModel v) { return enumName(v); }

// How each kind of field is read from JSON; a missing enumeration keeps `out`, an unknown
// name reads as unknown.
using Reader = json_fields::Reader;
using json_fields::readCount;
using json_fields::readMaybeText;
using json_fields::readMaybeTime;
using json_fields::readText;
using json_fields::readTime;
void readPayload(const Reader& r, const char* key, std::optional<Json>& out) {
  // A present payload must be a JSON object; anything else throws through bad.
  if (const Json* payload = r.field(key)) {
    if (!payload->is_object()) r.bad(key, "is not an object");
    out = *payload;
  }
}
template <typename E>
void readName(const Reader& r, const char* key, E& out) {
  if (auto name = r.optionalText(key)) out = enumFromName<E>(*name).value_or(E::unknown);
}
void readOperation(const Reader& r, const char* key, ClipboardOperationTypeModel& out) {
  readName(r, key, out);
}
void readStatus(const Reader& r, const char* key, ClipboardOutboxStatusModel& out) {
  readName(r, key, out);
}

template <typename T>
bool sameValue(const T& a, const T& b) {
  return a == b;
}
bool sameValue(const std::optional<Json>& a, const std::optional<Json>& b) {
  // Two absent payloads are equal, one absent and one present are not, and two present ones are
  // compared with jsonEquals.
  return a.has_value() == b.has_value() && (!a || foundation::jsonEquals(*a, *b));
}

}  // namespace

ClipboardOutboxModel ClipboardOutboxModel::keepingStatus(const ClipboardOutbox& e) {
  ClipboardOutboxModel m;
// Every field is copied, the status included, with the enumerations converted by name.
#define CORVANE_OUTBOX_FROM(member, ...) m.member = converted(e.member);
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_FROM)
#undef CORVANE_OUTBOX_FROM
  return m;
}

ClipboardOutboxModel ClipboardOutboxModel::fromEntity(const ClipboardOutbox& e) {
  ClipboardOutboxModel m = keepingStatus(e);
  // Overwrites the copied status, so whatever status the entry had, the model holds pending.
  m.status = ClipboardOutboxStatusModel::pending;
  return m;
}

ClipboardOutbox ClipboardOutboxModel::toEntity() const {
  ClipboardOutbox e;
#define CORVANE_OUTBOX_TO(member, ...) e.member = converted(member);
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_TO)
#undef CORVANE_OUTBOX_TO
  return e;
}

Json ClipboardOutboxModel::toJson() const {
  std::array<std::pair<const char*, Json>, kOutboxFieldCount> inOrder;
// Slots by jsonAt, then writes them in slot order, as the item model does.
#define CORVANE_OUTBOX_JSON(member, kind, key, column, jsonAt) \
  inOrder[jsonAt] = {key, jsonValue(member)};
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_JSON)
#undef CORVANE_OUTBOX_JSON
  Json j = Json::object();
  for (auto& [key, value] : inOrder) j[key] = std::move(value);
  return j;
}

ClipboardOutboxModel ClipboardOutboxModel::fromJson(const Json& json) {
  const Reader r(json, "ClipboardOutboxModel");
  ClipboardOutboxModel m;
// Reads in the list's order, not the jsonAt order, so of two bad keys the error names the first in
// the field list.
#define CORVANE_OUTBOX_READ(member, kind, key, ...) read##kind(r, key, m.member);
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_READ)
#undef CORVANE_OUTBOX_READ
  return m;
}

bool ClipboardOutboxModel::operator==(const ClipboardOutboxModel& o) const {
#define CORVANE_OUTBOX_SAME(member, ...) &&sameValue(member, o.member)
  // Equal only when every field matches, through the chain of && built from the list.
  return true CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_SAME);
#undef CORVANE_OUTBOX_SAME
}

}  // namespace corvane
