#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/domain/field_order.h"
#include "corvane/core/platform/source_app/source_app.h"
#include "corvane/features/clipboard/domain/entities/clipboard_enums.h"
#include "foundation/bytes/bytes.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// Fields left empty keep their value; no field can be cleared this way.
struct ClipboardItemChanges {
  std::optional<std::string> content{};
  std::optional<std::string> contentHash{};
  std::optional<std::string> htmlContent{};
  std::optional<bool> isPinned{};
  std::optional<foundation::DateTime> lastUsedAt{};
  std::optional<foundation::Json> metadata{};
  std::optional<ClipboardItemType> type{};
  std::optional<foundation::DateTime> updatedAt{};
  std::optional<int> usageCount{};
};

// The icon of an item's source application, taken out of its metadata so
// that the items of one application hold one copy: the Base64 text as stored
// and the PNG bytes it stands for.
struct SourceAppIcon {
  std::string base64;
  foundation::Bytes png;
};

// The C++ type of each kind of item field in the item (the model and the row say where theirs
// differ). The long texts and the image are what a large capture is made of.
namespace item_types {
using Text = std::string;
using LongText = std::string;
using MaybeLongText = std::optional<std::string>;
using MaybeText = std::optional<std::string>;
using Count = int;
using Flag = bool;
using Time = foundation::DateTime;
using MaybeTime = std::optional<foundation::DateTime>;
using Type = ClipboardItemType;
using Sync = SyncStatus;
using Image = std::optional<foundation::Bytes>;
using Metadata = foundation::Json;  // an object
}  // namespace item_types

// What a new item holds where that is not its kind's empty value.
struct ItemInitial {
  static constexpr SyncStatus kSync = SyncStatus::clean;
  static constexpr ClipboardItemType kType = ClipboardItemType::unknown;
  static foundation::Json metadata() { return foundation::Json::object(); }
};

// The fields of a history item: the one list that the item, its model (the JSON form) and its
// database row, with their conversions, codecs and equality, are made from. Each is
// X(member, kind, key, column, rowMember, jsonAt, fallback): the JSON key, the column name, the
// row's member, the field's place in the JSON form and what a new record holds (I is the
// record's ItemInitial and its twins; {} is the kind's empty value). ROW(member, kind, column)
// is a column that only the row has, which the upsert never writes. The list is in the table's
// column order, which is also the order of ClipboardItemEntry's members; both orders are
// stored forms: a new field goes last. The id comes first: the row's conversions name it.
// clang-format off
#define CORVANE_ITEM_FIELDS(X, ROW) \
  X(id,          Text,          "id",           "id",            id,          6, {})              \
  X(content,     LongText,      "content",      "content",       content,     0, {})              \
  X(contentHash, Text,          "content_hash", "content_hash",  contentHash, 1, {})              \
  X(userId,      Text,          "user_id",      "user_id",       userId,     17, {})              \
  X(usageCount,  Count,         "usage_count",  "usage_count",   usageCount, 16, {})              \
  X(type,        Type,          "type",         "type",          type,       14, I::kType)        \
  X(createdAt,   Time,          "created_at",   "created_at",    createdAt,   2, {})              \
  X(updatedAt,   Time,          "updated_at",   "updated_at",    updatedAt,  15, {})              \
  X(deletedAt,   MaybeTime,     "deleted_at",   "deleted_at",    deletedAt,   3, {})              \
  X(version,     Count,         "version",      "version",       version,    13, {})              \
  X(syncStatus,  Sync,          "sync_status",  "sync_status",   syncStatus, 12, I::kSync)        \
  ROW(lastModifiedByDeviceId, MaybeText, "last_modified_by_device_id")                            \
  X(lastUsedAt,  MaybeTime,     "last_used_at", "last_used_at",  lastUsedAt, 10, {})              \
  X(htmlContent, MaybeLongText, "html_content", "html_content",  htmlContent, 5, {})              \
  X(imageBytes,  Image,         "image_bytes",  "image_bytes",   imageBytes,  7, {})              \
  X(filePath,    MaybeLongText, "file_path",    "file_path",     filePath,    4, {})              \
  X(isPinned,    Flag,          "is_pinned",    "is_pinned",     isPinned,    8, {})              \
  X(isSnippet,   Flag,          "is_snippet",   "is_snippet",    isSnippet,   9, {})              \
  X(metadata,    Metadata,      "metadata",     "metadata_json", metadataJson, 11, I::metadata())
// clang-format on

// For the lists' users that leave out the row's own columns.
#define CORVANE_ITEM_NOT_HELD(...)

#define CORVANE_ITEM_COUNT(...) +1
inline constexpr std::size_t kItemFieldCount =
    0 CORVANE_ITEM_FIELDS(CORVANE_ITEM_COUNT, CORVANE_ITEM_NOT_HELD);
#undef CORVANE_ITEM_COUNT
#define CORVANE_ITEM_JSON_AT(member, kind, key, column, rowMember, jsonAt, ...) jsonAt,
static_assert(isFieldOrder<kItemFieldCount>({CORVANE_ITEM_FIELDS(CORVANE_ITEM_JSON_AT,
                                                                 CORVANE_ITEM_NOT_HELD)}),
              "two item fields share a place in the JSON form");
#undef CORVANE_ITEM_JSON_AT

// One history entry.
struct ClipboardItem {
  using I = ItemInitial;
#define CORVANE_ITEM_MEMBER(member, kind, key, column, rowMember, jsonAt, fallback) \
  item_types::kind member = fallback;
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_MEMBER, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_MEMBER
  // The "icon" of the metadata's "source_app", when it was taken out of it
  // (see shareSourceAppIcon). Neither stored nor compared apart from the metadata.
  std::shared_ptr<const SourceAppIcon> sharedIcon;
  // Restored from the state holder's snapshot without its large parts (its texts cut, no image
  // bytes): only the database has the whole item, so it must be read from there before its
  // content is used or stored. Neither stored nor compared.
  bool partial = false;

  // A placeholder: empty texts, both times now (UTC), type unknown, clean.
  static ClipboardItem empty();
  // The one shared placeholder, made at its first use.
  static const ClipboardItem& emptyValue();
  bool isEmpty() const { return *this == emptyValue(); }

  ClipboardItem copyWith(const ClipboardItemChanges& changes) const;

  // Moves the "icon" of the metadata's "source_app" to sharedIcon, the one
  // copy of every item with that icon. A text that is not Base64 stays.
  void shareSourceAppIcon();
  // The metadata as stored: with the shared icon put back.
  foundation::Json storedMetadata() const;

  // The "source_app" entry of the metadata with its icon; nothing when it is
  // absent, not an object, or malformed (logged once per item).
  std::optional<SourceApp> sourceApp() const;
  bool getIsSourceAppExcluded(const std::vector<SourceApp>& excludedApps) const;
  // "2 KB": bytes of the image, or of the content as UTF-8, in kilobytes of 1000.
  std::string userFacingSize() const;

  // Maps compare by key, whatever their order; a shared icon counts as part
  // of the metadata.
  bool operator==(const ClipboardItem& other) const;
};

// The items of a list, each held shared: a new live list keeps the items it has in common with
// the one before (a capture's list differs by an item or two) instead of copying 10,000 items.
class ItemList {
 public:
  using Shared = std::shared_ptr<const ClipboardItem>;

  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = ClipboardItem;
    using difference_type = std::ptrdiff_t;
    using pointer = const ClipboardItem*;
    using reference = const ClipboardItem&;
    Iterator() = default;
    explicit Iterator(std::vector<Shared>::const_iterator at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(at_++); }
    Iterator& operator--() {
      --at_;
      return *this;
    }
    Iterator operator--(int) { return Iterator(at_--); }
    Iterator& operator+=(difference_type n) {
      at_ += n;
      return *this;
    }
    Iterator& operator-=(difference_type n) {
      at_ -= n;
      return *this;
    }
    friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
    friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
    friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.at_ - b.at_; }
    auto operator<=>(const Iterator&) const = default;
    bool operator==(const Iterator&) const = default;

   private:
    std::vector<Shared>::const_iterator at_;
  };

  ItemList() = default;
  explicit ItemList(std::vector<ClipboardItem> items);
  explicit ItemList(std::vector<Shared> items) : items_(std::move(items)) {}

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const ClipboardItem& operator[](std::size_t i) const { return *items_[i]; }
  const ClipboardItem& front() const { return *items_.front(); }
  const ClipboardItem& back() const { return *items_.back(); }
  Iterator begin() const { return Iterator(items_.begin()); }
  Iterator end() const { return Iterator(items_.end()); }
  std::reverse_iterator<Iterator> rbegin() const { return std::reverse_iterator(end()); }
  std::reverse_iterator<Iterator> rend() const { return std::reverse_iterator(begin()); }
  // The item as held, to keep it in another list.
  const Shared& shared(std::size_t i) const { return items_[i]; }
  std::vector<ClipboardItem> toVector() const { return {begin(), end()}; }
  // By the items.
  bool operator==(const ItemList& other) const;

 private:
  std::vector<Shared> items_;
};

// A list of items as one immutable value: live lists go to several listeners
// without being copied.
using ClipboardItemList = std::shared_ptr<const ItemList>;

// A list of its own of these items.
ClipboardItemList makeItemList(std::vector<ClipboardItem> items = {});

}  // namespace corvane
