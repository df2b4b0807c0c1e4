/*
 * Converts a history item between its domain entity, its data model and JSON. Every per-field step
 * (from the entity, back to it, to JSON, from JSON, comparison) is generated from the one field
 * list CORVANE_ITEM_FIELDS, so a field added there is handled by all of them. Each field's kind
 * picks its jsonValue overload, its read function and its converter, and each field's jsonAt slot
 * fixes both the JSON key order and the read order.
 */
#include "corvane/features/clipboard/data/models/clipboard_item_model.h"

#include <array>
#include <utility>

#include "corvane/features/clipboard/data/models/json_fields.h"

namespace corvane {

using foundation::Json;

namespace {

// Between the item's and the model's field types, moved: the enumerations go by name.
template <typename T>
T&& converted(T&& v) {
  // Non-enumeration fields pass through unchanged. For the enumerations the non-template overloads
  // below win, since overload resolution prefers a non-template on an equal match.
  return std::forward<T>(v);
}
ClipboardItemTypeModel converted(ClipboardItemType v) {
  return enumByName(v, ClipboardItemTypeModel::unknown);
}
ClipboardItemType converted(ClipboardItemTypeModel v) {
  return enumByName(v, ClipboardItemType::unknown);
}
SyncStatusModel converted(SyncStatus v) { return enumByName(v, SyncStatusModel::unknown); }
SyncStatus converted(SyncStatusModel v) { return enumByName(v, SyncStatus::unknown); }

// A field taken out of the item; the metadata as stored, with the shared icon put back.
template <typename T>
decltype(auto) takenFrom(ClipboardItem& item, T ClipboardItem::*field) {
  // Moves the field out, leaving the item's member emptied; the const fromEntity copies the item
  // first so its caller's item is never emptied.
  return converted(std::move(item.*field));
}
// Chosen over the template for a Json member, so metadata is not moved out but rebuilt by
// storedMetadata.
Json takenFrom(ClipboardItem& item, Json ClipboardItem::*) { return item.storedMetadata(); }

// How the item's own kinds of field are written to JSON; image bytes as numbers.
using json_fields::jsonValue;
Json jsonValue(bool v) { return v; }
Json jsonValue(ClipboardItemTypeModel v) { return enumName(v); }
Json jsonValue(SyncStatusModel v) { return enumName(v); }
Json jsonValue(const Json& metadata) { return metadata; }
Json jsonValue(const std::optional<foundation::Bytes>& image) {
  if (!image) return nullptr;
  Json bytes = Json::array();
  // Each byte becomes a JSON integer from 0 to 255, e.g. bytes 0x01 and 0xff give [1, 255].
  for (auto b : *image) bytes.push_back(static_cast<int>(b));
  return bytes;
}

// How each kind of field is read from JSON. A missing optional key keeps `out`; an unknown
// type reads as unknown, an unknown sync status as clean.
using Reader = json_fields::Reader;
using json_fields::readCount;
using json_fields::readMaybeTime;
using json_fields::readText;
using json_fields::readTime;
void readLongText(const Reader& r, const char* key, std::string& out) { readText(r, key, out); }
void readMaybeLongText(const Reader& r, const char* key, std::optional<std::string>& out) {
  json_fields::readMaybeText(r, key, out);
}
void readFlag(const Reader& r, const char* key, bool& out) { out = r.flag(key, false); }
void readType(const Reader& r, const char* key, ClipboardItemTypeModel& out) {
  if (auto name = r.optionalText(key))
    out = enumFromName<ClipboardItemTypeModel>(*name).value_or(ClipboardItemTypeModel::unknown);
}
void readSync(const Reader& r, const char* key, SyncStatusModel& out) {
  if (auto name = r.optionalText(key))
    out = enumFromName<SyncStatusModel>(*name).value_or(SyncStatusModel::clean);
}
void readImage(const Reader& r, const char* key, std::optional<foundation::Bytes>& out) {
  const Json* bytes = r.field(key);
  if (bytes == nullptr) return;
  if (!bytes->is_array()) r.bad(key, "is not an array");
  foundation::Bytes image;
  image.reserve(bytes->size());
  for (const auto& b : *bytes) {
    // Each element is truncated toward zero and must land in 0 to 255: 12.9 is stored as 12, while
    // 256 or -1 throws.
    const std::int64_t v = r.truncated(b, key);
    if (v < 0 || v > 255) r.bad(key, "holds a value that is not a byte");
    image.push_back(static_cast<std::uint8_t>(v));
  }
  // Assigned only after every element passed, so a failing array leaves out unchanged.
  out = std::move(image);
}
void readMetadata(const Reader& r, const char* key, Json& out) {
  if (const Json* meta = r.field(key)) {
    if (!meta->is_object()) r.bad(key, "is not an object");
    out = *meta;
  }
}

template <typename T>
bool sameValue(const T& a, const T& b) {
  return a == b;
}
// Metadata is compared with jsonEquals; every other field uses its own ==.
bool sameValue(const Json& a, const Json& b) { return foundation::jsonEquals(a, b); }

}  // namespace

ClipboardItemModel ClipboardItemModel::fromEntity(const ClipboardItem& item) {
  // Copies the item so the moving overload takes the copy's fields, not the caller's.
  return fromEntity(ClipboardItem(item));
}

ClipboardItemModel ClipboardItemModel::fromEntity(ClipboardItem&& item) {
  ClipboardItemModel m;
#define CORVANE_ITEM_FROM(member, ...) m.member = takenFrom(item, &ClipboardItem::member);
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_FROM, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_FROM
  return m;
}

// Copies the model and moves from the copy, so this model keeps its fields.
ClipboardItem ClipboardItemModel::toEntity() const& { return ClipboardItemModel(*this).toEntity(); }

ClipboardItem ClipboardItemModel::toEntity() && {
  ClipboardItem item;
#define CORVANE_ITEM_TO(member, ...) item.member = converted(std::move(member));
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_TO, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_TO
  item.shareSourceAppIcon();
  return item;
}

Json ClipboardItemModel::toJson() const {
  // Each value goes into its jsonAt slot, then the slots are written into the object in slot
  // order. The jsonAt values must be distinct and below kItemFieldCount, or a slot is overwritten
  // or out of bounds.
  std::array<std::pair<const char*, Json>, kItemFieldCount> inOrder;
#define CORVANE_ITEM_JSON(member, kind, key, column, rowMember, jsonAt, ...) \
  inOrder[jsonAt] = {key, jsonValue(member)};
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_JSON, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_JSON
  Json j = Json::object();
  for (auto& [key, value] : inOrder) j[key] = std::move(value);
  return j;
}

ClipboardItemModel ClipboardItemModel::fromJson(const Json& json) {
  const Reader r(json, "ClipboardItemModel");
  ClipboardItemModel m;
  // In the JSON form's order: of two bad keys, the error names the first.
  for (std::size_t at = 0; at < kItemFieldCount; ++at) {
    // Each case calls the read function named after the field's kind, e.g. a field of kind Image
    // calls readImage.
    switch (at) {
#define CORVANE_ITEM_READ(member, kind, key, column, rowMember, jsonAt, ...) \
  case jsonAt:                                                               \
    read##kind(r, key, m.member);                                            \
    break;
      CORVANE_ITEM_FIELDS(CORVANE_ITEM_READ, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_READ
    }
  }
  return m;
}

bool ClipboardItemModel::operator==(const ClipboardItemModel& o) const {
#define CORVANE_ITEM_SAME(member, ...) &&sameValue(member, o.member)
  // Starts from true and appends && sameValue(...) for each field, so models are equal only when
  // every field matches, and the chain stops at the first difference.
  return true CORVANE_ITEM_FIELDS(CORVANE_ITEM_SAME, CORVANE_ITEM_NOT_HELD);
#undef CORVANE_ITEM_SAME
}

}  // namespace corvane
