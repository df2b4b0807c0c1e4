#pragma once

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

// A list of items as one immutable value: live lists go to several listeners
// without being copied.
using ClipboardItemList = std::shared_ptr<const std::vector<ClipboardItem>>;

}  // namespace corvane
