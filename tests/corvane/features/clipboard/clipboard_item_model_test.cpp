/*
 * Tests the clipboard item, outbox, tag and link models in their JSON forms: fixed key order,
 * defaults and lenient reading, and errors for missing or mistyped keys. It checks every
 * enumeration name as stored and sent, and the by-name conversion between domain and model twins.
 * It covers the database row form that modelToCompanion writes and entryToModel reads, including a
 * sweep that changes each item field alone through every form. It also tests source-app metadata
 * with its shared icon, the size and relative-time texts, equality, copyWith, the empty
 * placeholder and the mapper that creates new items.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "corvane/core/utils/id_generator.h"
#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/mappers/clipboard_data_mapper.h"
#include "corvane/features/clipboard/data/mappers/clipboard_mapper.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"

using namespace corvane;
using foundation::DateTime;
using foundation::Json;

namespace {

// Sets every field except deletedAt, filePath, htmlContent and isSnippet. The times carry
// millisecond and microsecond parts, so JSON round trips check sub-millisecond precision.
ClipboardItem sampleItem() {
  ClipboardItem item;
  item.content = "hello";
  item.contentHash = "h1";
  item.createdAt = DateTime::utc(2024, 5, 1, 10, 0, 0, 5);
  item.id = "id-1";
  item.imageBytes = foundation::Bytes{1, 255};
  item.isPinned = true;
  item.lastUsedAt = DateTime::utc(2024, 5, 1, 10, 0, 1, 0, 7);
  item.metadata = Json::parse(R"({"source_app":{"bundle_id":"com.a","name":"A"}})");
  item.syncStatus = SyncStatus::pending;
  item.type = ClipboardItemType::text;
  item.updatedAt = DateTime::utc(2024, 5, 1, 10, 0, 2);
  item.usageCount = 2;
  item.userId = "anonymous";
  item.version = 3;
  return item;
}

// Holds only the six keys fromJson requires. RejectsMissingRequiredKeysAndWrongKinds removes or
// retypes one at a time.
Json minimalItemJson() {
  return Json{{"content", "x"},
              {"content_hash", "h"},
              {"created_at", "2024-05-01T10:00:00.000Z"},
              {"id", "i"},
              {"updated_at", "2024-05-01T10:00:00.000Z"},
              {"user_id", "anonymous"}};
}

}  // namespace

TEST(ClipboardItemModelJson, WritesKeysInOrder) {
  // The key order is fixed: version, type and updated_at come after sync_status. UTC times end in
  // Z with milliseconds, or with six digits when microseconds are present. Bytes are written as an
  // array of numbers.
  const std::string expected =
      R"({"content":"hello","content_hash":"h1","created_at":"2024-05-01T10:00:00.005Z",)"
      R"("deleted_at":null,"file_path":null,"html_content":null,"id":"id-1",)"
      R"("image_bytes":[1,255],"is_pinned":true,"is_snippet":false,)"
      R"("last_used_at":"2024-05-01T10:00:01.000007Z",)"
      R"("metadata":{"source_app":{"bundle_id":"com.a","name":"A"}},"sync_status":"pending",)"
      R"("version":3,"type":"text","updated_at":"2024-05-01T10:00:02.000Z","usage_count":2,)"
      R"("user_id":"anonymous"})";
  const Json j = ClipboardItemModel::fromEntity(sampleItem()).toJson();
  EXPECT_EQ(j.dump(), expected);
  // fromJson and toEntity must give back exactly the sample item.
  EXPECT_EQ(ClipboardItemModel::fromJson(j).toEntity(), sampleItem());

  ClipboardItem local = sampleItem();
  local.createdAt = local.createdAt.toLocal();
  EXPECT_EQ(ClipboardItemModel::fromEntity(local).toJson()["created_at"],
            local.createdAt.toIso8601String())
      << "a local time is written as held, without a zone";
}

TEST(ClipboardItemModelJson, ReadsDefaultsAndLenientNames) {
  Json j = minimalItemJson();
  auto m = ClipboardItemModel::fromJson(j);
  // When keys are absent: sync_status reads as clean, type as unknown, the flags as false,
  // metadata as an empty object, counts as 0 and image_bytes as absent.
  EXPECT_EQ(m.syncStatus, SyncStatusModel::clean);
  EXPECT_EQ(m.type, ClipboardItemTypeModel::unknown);
  EXPECT_FALSE(m.isPinned || m.isSnippet);
  EXPECT_TRUE(m.metadata.is_object() && m.metadata.empty());
  EXPECT_EQ(m.usageCount, 0);
  EXPECT_EQ(m.version, 0);
  EXPECT_FALSE(m.imageBytes);

  // Unknown names fall back, and floats are accepted as integers: 80.0 reads as 80, and a
  // usage_count of 4.9 is truncated to 4.
  j["type"] = "video";
  j["sync_status"] = "bogus";
  j["image_bytes"] = Json::parse("[137, 80.0, 78]");
  j["usage_count"] = 4.9;
  m = ClipboardItemModel::fromJson(j);
  EXPECT_EQ(m.type, ClipboardItemTypeModel::unknown);
  // In the JSON form an unknown sync name becomes clean, not unknown.
  EXPECT_EQ(m.syncStatus, SyncStatusModel::clean);
  EXPECT_EQ(m.imageBytes, (foundation::Bytes{137, 80, 78}));
  EXPECT_EQ(m.usageCount, 4);
}

TEST(ClipboardItemModelJson, RejectsMissingRequiredKeysAndWrongKinds) {
  // Each case removes a key (null value) or gives it a wrong kind. The wrong kinds are a number
  // id, an unparseable time, string metadata, 1 for a bool, Base64 text where an array is
  // expected, a byte over 255 and a number type.
  const std::pair<const char*, Json> cases[] = {
      {"content_hash", nullptr},
      {"content", nullptr},
      {"id", 7},
      {"created_at", nullptr},
      {"updated_at", "garbage"},
      {"user_id", nullptr},
      {"metadata", "text"},
      {"is_pinned", 1},
      {"image_bytes", "AAA="},
      {"image_bytes", Json::parse("[300]")},
      {"type", 3},
  };
  for (const auto& [key, value] : cases) {
    Json j = minimalItemJson();
    // A null in the table means the key is erased, not set to null.
    if (value.is_null()) {
      j.erase(key);
    } else {
      j[key] = value;
    }
    EXPECT_ANY_THROW(ClipboardItemModel::fromJson(j)) << key << " = " << value.dump();
  }
}

TEST(ClipboardOutboxModelJson, FormsDefaultsAndStatusRules) {
  ClipboardOutbox entry;
  entry.operationType = ClipboardOperationType::delete_;
  entry.entityId = "item";
  entry.createdAt = DateTime::utc(2024, 1, 2, 3, 4, 5);
  entry.deviceId = "dev";
  entry.id = "op";
  entry.userId = "anonymous";
  // fromEntity writes an unknown status as pending.
  entry.status = ClipboardOutboxStatus::unknown;

  const auto model = ClipboardOutboxModel::fromEntity(entry);
  EXPECT_EQ(model.status, ClipboardOutboxStatusModel::pending);
  // delete_ is written as "delete", and the outbox keys keep their own fixed order.
  EXPECT_EQ(model.toJson().dump(),
            R"({"entity_id":"item","created_at":"2024-01-02T03:04:05.000Z","device_id":"dev",)"
            R"("id":"op","operation_type":"delete","last_error":null,"payload":null,)"
            R"("retry_count":0,"sent_at":null,"status":"pending","user_id":"anonymous"})");
  // historyToJson keeps the entry's unknown status unchanged.
  const auto history = ClipboardMapper::historyToJson(std::vector<ClipboardOutbox>{entry});
  EXPECT_EQ((*history)[0]["status"], "unknown") << "the snapshot keeps the entry's status";

  Json j = model.toJson();
  j.erase("operation_type");
  j.erase("status");
  // A missing operation_type defaults to insert and a missing status to pending.
  auto read = ClipboardOutboxModel::fromJson(j);
  EXPECT_EQ(read.operationType, ClipboardOperationTypeModel::insert);
  EXPECT_EQ(read.status, ClipboardOutboxStatusModel::pending);
  j["operation_type"] = "teleport";
  j["status"] = "lost";
  // Unknown names become unknown, but a missing device_id still throws.
  read = ClipboardOutboxModel::fromJson(j);
  EXPECT_EQ(read.operationType, ClipboardOperationTypeModel::unknown);
  EXPECT_EQ(read.status, ClipboardOutboxStatusModel::unknown);
  j.erase("device_id");
  EXPECT_ANY_THROW(ClipboardOutboxModel::fromJson(j));
}

TEST(ClipboardMapper, ListsKeepOrderAndAbsence) {
  // A null JSON value and nullopt give an absent list, while an empty array gives an empty one. A
  // non-object element, or an object missing required keys, throws.
  EXPECT_FALSE(ClipboardMapper::itemsFromJson(nullptr));
  EXPECT_FALSE(ClipboardMapper::itemsToJson(std::nullopt));
  EXPECT_TRUE(ClipboardMapper::tagsFromJson(Json::array())->empty());
  EXPECT_ANY_THROW(ClipboardMapper::itemsFromJson(Json::parse("[1]")));
  EXPECT_ANY_THROW(ClipboardMapper::itemsFromJson(Json::array({Json::object()})));

  ClipboardItem second = sampleItem();
  second.id = "id-2";
  const auto json = ClipboardMapper::itemsToJson(std::vector<ClipboardItem>{sampleItem(), second});
  const auto back = ClipboardMapper::itemsFromJson(Json(*json));
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[1].id, "id-2");

  // The positional fields are color, createdAt, id, updatedAt, userId and name, the same order as
  // the JSON keys below.
  const Tag tag{"#fff", DateTime::utc(2024), "t", DateTime::utc(2024), "u", "Work"};
  const auto tags =
      ClipboardMapper::tagsFromJson(Json(*ClipboardMapper::tagsToJson(std::vector{tag})));
  EXPECT_EQ((*tags)[0], tag);
  EXPECT_EQ(TagModel::fromEntity(tag).toJson().dump(),
            R"({"color":"#fff","created_at":"2024-01-01T00:00:00.000Z","id":"t",)"
            R"("updated_at":"2024-01-01T00:00:00.000Z","user_id":"u","name":"Work"})");
  const ClipboardItemTag link{"i", DateTime::utc(2024), "t", DateTime::utc(2024)};
  EXPECT_EQ(ClipboardItemTagModel::fromEntity(link).toJson().dump(),
            R"({"clipboard_item_id":"i","created_at":"2024-01-01T00:00:00.000Z","tag_id":"t",)"
            R"("updated_at":"2024-01-01T00:00:00.000Z"})");
  // A link with only clipboard_item_id is refused for lack of tag_id and its times.
  EXPECT_ANY_THROW(ClipboardItemTagModel::fromJson(Json{{"clipboard_item_id", "i"}}));
}

namespace {
// Each value of E beside its name as stored and sent; the table lists them all.
template <typename E>
void expectNames(std::initializer_list<std::pair<E, std::string_view>> table) {
  // The table size must equal the number of names, so an enum value without a row here fails. Each
  // pair is checked in both directions.
  EXPECT_EQ(table.size(), EnumNames<E>::names.size()) << EnumNames<E>::type;
  for (const auto& [value, name] : table) {
    EXPECT_EQ(enumName(value), name);
    EXPECT_EQ(enumFromName<E>(name), value) << name;
  }
}
}  // namespace

TEST(ClipboardItem, EveryEnumerationNameAsStoredAndSent) {
  using CT = ClipboardContentType;
  // ClipboardContentType has its own name functions and is checked pair by pair.
  const std::pair<CT, std::string> contentTypes[] = {{CT::text, "text"}, {CT::image, "image"},
                                                     {CT::file, "file"}, {CT::url, "url"},
                                                     {CT::html, "html"}, {CT::unknown, "unknown"}};
  for (const auto& [value, name] : contentTypes) {
    EXPECT_EQ(clipboardContentTypeName(value), name);
    EXPECT_EQ(clipboardContentTypeFromName(name), value);
  }
  // An unknown name gives nullopt rather than unknown.
  EXPECT_EQ(clipboardContentTypeFromName("link"), std::nullopt);

  using IT = ClipboardItemType;
  expectNames<IT>({{IT::text, "text"},
                   {IT::image, "image"},
                   {IT::file, "file"},
                   {IT::url, "url"},
                   {IT::html, "html"},
                   {IT::unknown, "unknown"}});
  using SS = SyncStatus;
  expectNames<SS>({{SS::clean, "clean"},
                   {SS::dirty, "dirty"},
                   {SS::pending, "pending"},
                   {SS::conflict, "conflict"},
                   {SS::error, "error"},
                   {SS::unknown, "unknown"}});
  using OT = ClipboardOperationType;
  expectNames<OT>({{OT::insert, "insert"},
                   {OT::update, "update"},
                   {OT::delete_, "delete"},
                   {OT::pin, "pin"},
                   {OT::unknown, "unknown"},
                   {OT::unpin, "unpin"}});
  using OS = ClipboardOutboxStatus;
  expectNames<OS>({{OS::pending, "pending"},
                   {OS::sent, "sent"},
                   {OS::failed, "failed"},
                   {OS::conflict, "conflict"},
                   {OS::unknown, "unknown"}});
}

TEST(ClipboardItem, EnumNamesAndLabels) {
  // enumText prefixes the type name.
  EXPECT_EQ(enumText(ClipboardItemType::url), "ClipboardItemType.url");
  EXPECT_EQ(enumText(ClipboardOperationType::delete_), "ClipboardOperationType.delete");
  EXPECT_EQ(enumFromName<ClipboardOutboxStatus>("conflict"), ClipboardOutboxStatus::conflict);
  // label is a display text: "Link" for url, the plain name for html.
  EXPECT_EQ(label(ClipboardItemType::url), "Link");
  EXPECT_EQ(label(ClipboardItemType::html), "html");
}

namespace {
// Twins that list their values in different orders.
enum class Listed { first, second, onlyHere };
enum class Reordered { second, first };
}  // namespace
// names lists Listed's values in declaration order, the index that expectSameNames casts from.
template <>
struct corvane::EnumNames<Listed> {
  static constexpr std::string_view type = "Listed";
  static constexpr std::array<std::string_view, 3> names = {"first", "second", "onlyHere"};
};
template <>
struct corvane::EnumNames<Reordered> {
  static constexpr std::string_view type = "Reordered";
  static constexpr std::array<std::string_view, 2> names = {"second", "first"};
};

namespace {
// Every value of E reaches the value of the same name in M and comes back.
template <typename E, typename M>
void expectSameNames() {
  // Each index is cast to E, so names must list E's values in declaration order from zero.
  for (std::size_t i = 0; i < EnumNames<E>::names.size(); ++i) {
    const auto value = static_cast<E>(i);
    // enumByName<M> finds M's value with the same name; a missing twin fails at once.
    const auto twin = enumByName<M>(value);
    ASSERT_TRUE(twin.has_value()) << enumText(value);
    EXPECT_EQ(enumName(*twin), enumName(value));
    EXPECT_EQ(enumByName<E>(*twin), value);
  }
}
}  // namespace

TEST(ClipboardItem, TwinEnumerationsConvertByName) {
  // Listed::first is at index 0 and Reordered::first at index 1, so conversion goes by name, not
  // by position.
  EXPECT_EQ(enumByName(Listed::first, Reordered::second), Reordered::first);
  EXPECT_EQ(enumByName(Reordered::second, Listed::onlyHere), Listed::second);
  // onlyHere has no twin, so the one-argument form gives nullopt.
  EXPECT_EQ(enumByName<Reordered>(Listed::onlyHere), std::nullopt);

  expectSameNames<ClipboardItemType, ClipboardItemTypeModel>();
  expectSameNames<SyncStatus, SyncStatusModel>();
  expectSameNames<ClipboardOperationType, ClipboardOperationTypeModel>();
  expectSameNames<ClipboardOutboxStatus, ClipboardOutboxStatusModel>();

  // Through the conversions the store and the outbox use.
  auto item = sampleItem();
  item.type = ClipboardItemType::html;
  item.syncStatus = SyncStatus::conflict;
  // fromEntity, toEntity and historyToModel keep names across the twins, html, conflict, unpin and
  // failed included.
  const auto model = ClipboardItemModel::fromEntity(item);
  EXPECT_EQ(model.type, ClipboardItemTypeModel::html);
  EXPECT_EQ(model.syncStatus, SyncStatusModel::conflict);
  EXPECT_EQ(model.toEntity().type, ClipboardItemType::html);
  EXPECT_EQ(model.toEntity().syncStatus, SyncStatus::conflict);
  ClipboardOutbox entry;
  entry.operationType = ClipboardOperationType::unpin;
  entry.status = ClipboardOutboxStatus::failed;
  const auto outbox = ClipboardMapper::historyToModel(entry);
  EXPECT_EQ(outbox.operationType, ClipboardOperationTypeModel::unpin);
  EXPECT_EQ(outbox.status, ClipboardOutboxStatusModel::failed);
}

TEST(ClipboardItem, SourceAppReadsObjectsOnlyAndSurvivesBadEntries) {
  ClipboardItem item = sampleItem();
  item.metadata = Json::parse(R"({"source_app":{"bundle_id":"com.a","name":"A","icon":"AQI="}})");
  // The icon text reads as the bytes {1, 2}.
  auto app = item.sourceApp();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->icon, (foundation::Bytes{1, 2}));
  // Exclusion matches on bundle_id alone: a different name still excludes, but a different letter
  // case of the id does not.
  EXPECT_TRUE(item.getIsSourceAppExcluded({SourceApp{"com.a", "Other", std::nullopt}}));
  EXPECT_FALSE(item.getIsSourceAppExcluded({SourceApp{"COM.A", "A", std::nullopt}}));

  // A source_app that is a string, not an object, gives no app and no exclusion.
  item.metadata = Json{{"source_app", "com.a"}};
  EXPECT_FALSE(item.sourceApp());
  EXPECT_FALSE(item.getIsSourceAppExcluded({SourceApp{"com.a", "A", std::nullopt}}));

  foundation::CapturingLogSink logs;
  // A missing bundle_id and an icon that is not Base64 each give no app. Each item is read twice
  // but logged once, so two logs in all.
  for (const char* bad : {R"({"source_app":{"name":"A"}})",
                          R"({"source_app":{"bundle_id":"b","name":"A","icon":"@@"}})"}) {
    item.id = IdGenerator::generate();  // the process remembers the items it logged
    item.metadata = Json::parse(bad);
    EXPECT_FALSE(item.sourceApp());
    EXPECT_FALSE(item.sourceApp());
  }
  EXPECT_EQ(logs.matching("unreadable source_app", "ClipboardItem").size(), 2u) << "once per item";
}

TEST(ClipboardItem, ItemsOfOneApplicationShareOneIcon) {
  const Json stored =
      Json::parse(R"({"source_app":{"bundle_id":"com.a","name":"A","icon":"AQID"},"other":1})");
  auto model = ClipboardItemModel::fromEntity(sampleItem());
  model.metadata = stored;
  // toEntity moves the icon out of metadata into sharedIcon. A second item, with another id and
  // read through JSON, shares the same pointer.
  ClipboardItem first = model.toEntity();
  model.id = "id-2";
  ClipboardItem second = ClipboardItemModel::fromJson(model.toJson()).toEntity();
  ASSERT_TRUE(first.sharedIcon);
  EXPECT_EQ(first.sharedIcon, second.sharedIcon) << "one copy for both";
  EXPECT_EQ(first.sourceApp()->icon, (foundation::Bytes{1, 2, 3}));
  EXPECT_FALSE(first.metadata["source_app"].contains("icon"));

  // Written back as it was read; equal to the same item holding its icon in the metadata.
  EXPECT_EQ(ClipboardItemModel::fromEntity(second).metadata, stored);
  EXPECT_EQ(ClipboardItemModel::fromEntity(second).toJson()["metadata"], stored);
  EXPECT_EQ(ClipboardDatabase::modelToCompanion(ClipboardItemModel::fromEntity(first)).metadataJson,
            stored.dump());
  // Equality treats an icon in sharedIcon and the same icon inline in metadata as equal; a
  // different inline icon is not equal.
  ClipboardItem inline_ = first;
  inline_.sharedIcon.reset();
  inline_.metadata = stored;
  EXPECT_EQ(inline_, first);
  inline_.metadata["source_app"]["icon"] = "AQIE";
  EXPECT_FALSE(inline_ == first);

  // A text that is not Base64 stays in the metadata, where sourceApp() refuses it as before.
  model.metadata = Json::parse(R"({"source_app":{"bundle_id":"com.a","name":"A","icon":"@@"}})");
  ClipboardItem bad = model.toEntity();
  EXPECT_FALSE(bad.sharedIcon);
  EXPECT_EQ(bad.metadata, model.metadata);
  EXPECT_FALSE(bad.sourceApp());
}

TEST(ClipboardItem, SizeText) {
  ClipboardItem item;
  // Content bytes are counted in thousands, rounded to nearest: 400 gives 0, 999 gives 1, 1500
  // gives 2 and 2499 gives 2.
  const std::pair<std::size_t, const char*> cases[] = {
      {0, "0 KB"}, {400, "0 KB"}, {999, "1 KB"}, {1500, "2 KB"}, {2000, "2 KB"}, {2499, "2 KB"}};
  for (auto [n, text] : cases) {
    item.content = std::string(n, 'a');
    EXPECT_EQ(item.userFacingSize(), text) << n;
  }
  item.content = "\xC3\xA9";  // two bytes in UTF-8
  item.type = ClipboardItemType::image;
  // An image with no image bytes counts its two content bytes. With 50 000 image bytes the text is
  // 50 KB.
  EXPECT_EQ(item.userFacingSize(), "0 KB") << "an image without bytes counts its content";
  item.imageBytes = foundation::Bytes(50'000);
  EXPECT_EQ(item.userFacingSize(), "50 KB");
}

TEST(ClipboardItem, TimeAgo) {
  const DateTime now = DateTime::utc(2025, 6, 15, 12);
  // Thresholds from the cases: 45 s is a minute, 90 s is 2 minutes, 36 h is a day, 45 days is a
  // month, 100 days is 3 months and 400 days is a year. An age of −60 s, that is 60 s ahead, reads
  // "In a minute".
  const std::pair<std::int64_t, const char*> cases[] = {
      {10, "A few seconds ago"},    {45, "A minute ago"},          {90, "2 minutes ago"},
      {3 * 3600, "3 hours ago"},    {36 * 3600, "A day ago"},      {5 * 86400, "5 days ago"},
      {45 * 86400, "A month ago"},  {100 * 86400, "3 months ago"}, {400 * 86400, "A year ago"},
      {600 * 86400, "2 years ago"}, {-60, "In a minute"},
  };
  ClipboardItem item;
  for (auto [secondsAgo, text] : cases) {
    item.createdAt = now.subtract(std::chrono::seconds(secondsAgo));
    EXPECT_EQ(ClipboardItemHelper::timeAgo(item, now), text) << secondsAgo;
  }
  // When lastUsedAt is set, it is used instead of createdAt.
  item.lastUsedAt = now.subtract(std::chrono::seconds(5));
  EXPECT_EQ(ClipboardItemHelper::timeAgo(item, now), "A few seconds ago") << "last use wins";
}

TEST(ClipboardItem, EqualityCopyAndEmpty) {
  ClipboardItem a = sampleItem();
  ClipboardItem b = a;
  b.metadata = Json::parse(R"({"x":1,"source_app":{"name":"A","bundle_id":"com.a"}})");
  a.metadata = Json::parse(R"({"source_app":{"bundle_id":"com.a","name":"A"},"x":1})");
  // The two metadata objects differ only in key order and compare equal.
  EXPECT_EQ(a, b) << "maps compare by key";
  EXPECT_NE(a, a.copyWith({.usageCount = 3}));
  // copyWith changes only the named fields and keeps the rest, createdAt included.
  const auto copy = a.copyWith({.isPinned = false, .usageCount = 9});
  EXPECT_FALSE(copy.isPinned);
  EXPECT_EQ(copy.usageCount, 9);
  EXPECT_EQ(copy.createdAt, a.createdAt);

  EXPECT_TRUE(ClipboardItem::emptyValue().isEmpty());
  ClipboardItem later = ClipboardItem::emptyValue();
  // One microsecond added to updatedAt is enough to make isEmpty false.
  later.updatedAt = later.updatedAt.add(std::chrono::microseconds(1));
  EXPECT_FALSE(later.isEmpty()) << "a placeholder of another moment is not the shared one";
}

// A field left out of a comparison or a conversion is a silent fault: each one, changed alone,
// must make the item, its model and its row differ, and come back from the JSON form and the row.
TEST(ClipboardItem, EveryFieldCountsAndSurvivesEachForm) {
  struct Change {
    const char* field;
    std::function<void(ClipboardItem&)> apply;
  };
  // Each entry changes exactly one ClipboardItem field to a value that differs from sampleItem.
  const std::vector<Change> changes = {
      {"id", [](ClipboardItem& i) { i.id = "id-2"; }},
      {"content", [](ClipboardItem& i) { i.content = "bye"; }},
      {"contentHash", [](ClipboardItem& i) { i.contentHash = "h2"; }},
      {"createdAt", [](ClipboardItem& i) { i.createdAt = DateTime::utc(2024, 6, 1); }},
      {"deletedAt", [](ClipboardItem& i) { i.deletedAt = DateTime::utc(2024, 6, 2); }},
      {"filePath", [](ClipboardItem& i) { i.filePath = "/tmp/a.txt"; }},
      {"htmlContent", [](ClipboardItem& i) { i.htmlContent = "<b>hello</b>"; }},
      {"imageBytes", [](ClipboardItem& i) { i.imageBytes = foundation::Bytes{7}; }},
      {"isPinned", [](ClipboardItem& i) { i.isPinned = false; }},
      {"isSnippet", [](ClipboardItem& i) { i.isSnippet = true; }},
      {"lastUsedAt", [](ClipboardItem& i) { i.lastUsedAt = DateTime::utc(2024, 6, 3); }},
      {"metadata",
       [](ClipboardItem& i) {
         i.metadata = Json{{"x", 1}};
       }},
      {"syncStatus", [](ClipboardItem& i) { i.syncStatus = SyncStatus::dirty; }},
      {"type", [](ClipboardItem& i) { i.type = ClipboardItemType::image; }},
      {"updatedAt", [](ClipboardItem& i) { i.updatedAt = DateTime::utc(2024, 6, 4); }},
      {"usageCount", [](ClipboardItem& i) { i.usageCount = 5; }},
      {"userId", [](ClipboardItem& i) { i.userId = "u2"; }},
      {"version", [](ClipboardItem& i) { i.version = 4; }},
  };
  // Builds the stored row of an item through its model.
  const auto rowOf = [](const ClipboardItem& i) {
    return ClipboardDatabase::modelToCompanion(ClipboardItemModel::fromEntity(i));
  };
  const ClipboardItem base = sampleItem();
  for (const Change& change : changes) {
    ClipboardItem changed = base;
    change.apply(changed);
    const ClipboardItemModel model = ClipboardItemModel::fromEntity(changed);
    EXPECT_NE(changed, base) << change.field;
    EXPECT_NE(model, ClipboardItemModel::fromEntity(base)) << change.field;
    // The JSON round trip must return the changed item exactly.
    EXPECT_EQ(ClipboardItemModel::fromJson(model.toJson()).toEntity(), changed)
        << change.field << " in the JSON form";
    const ClipboardItemEntry row = rowOf(changed);
    EXPECT_NE(row, rowOf(base)) << change.field << " in the row";
    // row to model to row must give the same row, even though the item's microseconds are lost
    // when the row is made.
    EXPECT_EQ(ClipboardDatabase::modelToCompanion(ClipboardDatabase::entryToModel(row)), row)
        << change.field << " read back from the row";
  }
}

TEST(ClipboardDatabase, AnUnreadableColumnNamesItsItem) {
  // Returns the exception message, or "read" if entryToModel succeeded.
  const auto errorOf = [](const ClipboardItemEntry& e) -> std::string {
    try {
      ClipboardDatabase::entryToModel(e);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "read";
  };
  ClipboardItemEntry e;
  e.id = "item-7";
  e.imageBytes = "%%%%";
  // The message names the table, the column and the item id.
  EXPECT_EQ(errorOf(e), "clipboard_item_entries.image_bytes of item-7 is not valid Base64");
  e.imageBytes.reset();
  e.metadataJson = "[1]";
  EXPECT_EQ(errorOf(e), "clipboard_item_entries.metadata_json of item-7 is not a JSON object");
}

TEST(ClipboardDataMapper, NewItemsAndTheWayBack) {
  foundation::FakeClock clock(DateTime::utc(2025, 1, 1, 9));
  ClipboardData data;
  data.type = ClipboardContentType::url;
  data.timestamp = DateTime::utc(2025, 1, 1, 8, 59);
  auto item = ClipboardDataMapper::toDomain(data, "anonymous", clock);
  EXPECT_EQ(item.content, "");
  EXPECT_EQ(item.contentHash, "");
  EXPECT_EQ(item.type, ClipboardItemType::url);
  EXPECT_EQ(item.syncStatus, SyncStatus::pending);
  EXPECT_EQ(item.createdAt, data.timestamp);
  EXPECT_EQ(item.updatedAt, clock.now());
  EXPECT_TRUE(item.metadata.is_object());
  EXPECT_EQ(item.id.size(), 36u);
  // Each call generates a fresh 36-character id.
  EXPECT_NE(item.id, ClipboardDataMapper::toDomain(data, "anonymous", clock).id);

  item.content = "https://x.test";
  // The way back takes the type, the content and the timestamp from createdAt.
  const auto back = ClipboardItemMapper::toInfrastructure(item);
  EXPECT_EQ(back.type, ClipboardContentType::url);
  EXPECT_EQ(back.content, "https://x.test");
  EXPECT_EQ(back.timestamp, item.createdAt);
}
