#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// One history entry.
struct ClipboardItem {
  std::string content;
  std::string contentHash;
  foundation::DateTime createdAt;
  std::optional<foundation::DateTime> deletedAt;
  std::optional<std::string> filePath;
  std::optional<std::string> htmlContent;
  std::string id;
  std::optional<foundation::Bytes> imageBytes;
  bool isPinned = false;
  bool isSnippet = false;
  std::optional<foundation::DateTime> lastUsedAt;
  // "source_app" as captured; its "icon" may have moved to sharedIcon.
  foundation::Json metadata = foundation::Json::object();
  std::shared_ptr<const SourceAppIcon> sharedIcon;
  SyncStatus syncStatus = SyncStatus::clean;
  ClipboardItemType type = ClipboardItemType::unknown;
  foundation::DateTime updatedAt;
  int usageCount = 0;
  std::string userId;
  int version = 0;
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
