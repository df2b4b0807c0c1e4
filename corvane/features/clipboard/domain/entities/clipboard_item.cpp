/*
 * Implements a history item's behaviour: the placeholder, partial copies, reading the source
 * application, the size text and equality. The "icon" inside the metadata's "source_app" entry is
 * moved out into a process-wide interned table, so that items with the same icon text hold one
 * decoded copy. storedMetadata puts that icon back. Equality compares every field in
 * CORVANE_ITEM_FIELDS and counts the shared icon as part of the metadata. ItemList holds each item
 * behind a shared const pointer, so lists that hold the same item can compare it by address.
 */
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"

#include <cmath>
#include <mutex>
#include <set>
#include <unordered_map>

#include "corvane/core/platform/source_app/source_app_model.h"
#include "foundation/async/clock.h"
#include "foundation/bytes/bytes.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("clipboard", "ClipboardItem");

// Views read the source application on every build; a bad entry is logged
// only the first time for each item.
bool firstReportFor(const std::string& id) {
  static std::mutex mutex;
  // Never deleted, so it lasts as long as the process; it keeps one id for each item ever reported
  // and never shrinks.
  static auto* reported = new std::set<std::string>();
  std::lock_guard lock(mutex);
  // The insert's second member is true only when the id was new, so every later call for that id
  // returns false.
  return reported->insert(id).second;
}

// Every icon in use once, by its text; entries of icons no item holds any
// more are dropped as the table grows.
std::shared_ptr<const SourceAppIcon> internedIcon(const std::string& base64) {
  static std::mutex mutex;
  static auto* icons = new std::unordered_map<std::string, std::weak_ptr<const SourceAppIcon>>();
  std::lock_guard lock(mutex);
  auto it = icons->find(base64);
  // An entry whose icon has expired falls through: the text is decoded again and the stale entry
  // is overwritten below.
  if (it != icons->end())
    if (auto icon = it->second.lock()) return icon;
  auto png = foundation::base64Decode(base64);
  // Text that fails to decode is not cached, so each later call with that text tries to decode it
  // again.
  if (!png) return nullptr;
  auto icon = std::make_shared<const SourceAppIcon>(SourceAppIcon{base64, std::move(*png)});
  // Pruning runs only at 64 or more entries. For example, with 64 entries of which 60 have
  // expired, 4 remain before the new one is added. If none has expired, the table grows past 64.
  if (icons->size() >= 64) std::erase_if(*icons, [](const auto& e) { return e.second.expired(); });
  (*icons)[base64] = icon;
  return icon;
}

const char* const kSourceApp = "source_app";
const char* const kIcon = "icon";

bool sameIcon(const ClipboardItem& a, const ClipboardItem& b) {
  // The same pointer, including both null.
  if (a.sharedIcon == b.sharedIcon) return true;
  return a.sharedIcon && b.sharedIcon && a.sharedIcon->base64 == b.sharedIcon->base64;
}

}  // namespace

ClipboardItem ClipboardItem::empty() {
  ClipboardItem item;
  item.createdAt = foundation::systemClock()->now().toUtc();
  item.updatedAt = foundation::systemClock()->now().toUtc();
  return item;
}

const ClipboardItem& ClipboardItem::emptyValue() {
  static const ClipboardItem* value = new ClipboardItem(empty());
  return *value;
}

ClipboardItem ClipboardItem::copyWith(const ClipboardItemChanges& c) const {
  ClipboardItem out = *this;
  if (c.content) out.content = *c.content;
  if (c.contentHash) out.contentHash = *c.contentHash;
  if (c.htmlContent) out.htmlContent = *c.htmlContent;
  if (c.isPinned) out.isPinned = *c.isPinned;
  if (c.lastUsedAt) out.lastUsedAt = *c.lastUsedAt;
  if (c.metadata) {
    out.metadata = *c.metadata;
    // The reset is needed because shareSourceAppIcon returns at once while sharedIcon is set,
    // which would keep the old item's icon alongside the new metadata.
    out.sharedIcon.reset();
    out.shareSourceAppIcon();
  }
  if (c.type) out.type = *c.type;
  if (c.updatedAt) out.updatedAt = *c.updatedAt;
  if (c.usageCount) out.usageCount = *c.usageCount;
  return out;
}

void ClipboardItem::shareSourceAppIcon() {
  if (sharedIcon || !metadata.is_object()) return;
  auto app = metadata.find(kSourceApp);
  if (app == metadata.end() || !app->is_object()) return;
  auto icon = app->find(kIcon);
  if (icon == app->end() || !icon->is_string()) return;
  sharedIcon = internedIcon(icon->get_ref<const std::string&>());
  // The icon text leaves the metadata only when decoding succeeded; otherwise it stays inline and
  // sharedIcon stays null.
  if (sharedIcon) app->erase(icon);
}

foundation::Json ClipboardItem::storedMetadata() const {
  foundation::Json out = metadata;
  // Rebuilds the icon text on a copy; the item's own metadata keeps the icon out.
  if (sharedIcon) out[kSourceApp][kIcon] = sharedIcon->base64;
  return out;
}

std::optional<SourceApp> ClipboardItem::sourceApp() const {
  if (!metadata.is_object()) return std::nullopt;
  auto it = metadata.find(kSourceApp);
  if (it == metadata.end() || !it->is_object()) return std::nullopt;
  try {
    SourceApp app = SourceAppModel::fromJsonWithIcon(*it).toEntity();
    // The shared PNG is used instead of what was parsed, because after sharing the metadata no
    // longer holds the icon.
    if (sharedIcon) app.icon = sharedIcon->png;
    return app;
  } catch (...) {
    // Any exception thrown while parsing yields nothing; a warning is logged only for the first
    // failure for each id.
    if (firstReportFor(id)) {
      auto e = std::current_exception();
      kLog.warning("Item " + id +
                   " has an unreadable source_app entry: " + foundation::errorText(e));
    }
    return std::nullopt;
  }
}

bool ClipboardItem::getIsSourceAppExcluded(const std::vector<SourceApp>& excludedApps) const {
  const auto app = sourceApp();
  if (!app) return false;
  for (const auto& excluded : excludedApps)
    if (excluded.bundleId == app->bundleId) return true;
  return false;
}

std::string ClipboardItem::userFacingSize() const {
  // An image item without bytes falls back to the size of its content text.
  const std::size_t bytes =
      type == ClipboardItemType::image && imageBytes ? imageBytes->size() : content.size();
  // Whole thousands print as they are; the rest round half away from zero.
  const auto kilobytes = static_cast<long long>(std::llround(static_cast<double>(bytes) / 1000.0));
  return std::to_string(kilobytes) + " KB";
}

namespace {

// Field by field; the metadata counts the shared icon in.
template <typename T>
bool sameField(const ClipboardItem& a, const ClipboardItem& b, T ClipboardItem::*field) {
  return a.*field == b.*field;
}
bool sameField(const ClipboardItem& a, const ClipboardItem& b,
               foundation::Json ClipboardItem::*metadata) {
  // With the same icon on both sides (or none), the stripped metadata is enough. Otherwise both
  // icons are put back, so an item with an interned icon still equals one that holds the same text
  // inline.
  return sameIcon(a, b) ? foundation::jsonEquals(a.*metadata, b.*metadata)
                        : foundation::jsonEquals(a.storedMetadata(), b.storedMetadata());
}

}  // namespace

bool ClipboardItem::operator==(const ClipboardItem& o) const {
  if (this == &o) return true;
#define CORVANE_ITEM_SAME(member, ...) &&sameField(*this, o, &ClipboardItem::member)
  // Expands to true && sameField(...) for each X entry. ROW entries expand to nothing, so
  // lastModifiedByDeviceId is not compared, and neither are sharedIcon or partial. The chain stops
  // at the first field that differs.
  return true CORVANE_ITEM_FIELDS(CORVANE_ITEM_SAME, CORVANE_ITEM_NOT_HELD);
#undef CORVANE_ITEM_SAME
}

ItemList::ItemList(std::vector<ClipboardItem> items) {
  items_.reserve(items.size());
  // Each item is moved into its own const shared holder, leaving the vector passed in with
  // moved-from items.
  for (ClipboardItem& item : items)
    items_.push_back(std::make_shared<const ClipboardItem>(std::move(item)));
}

bool ItemList::operator==(const ItemList& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i)
    if (items_[i] != other.items_[i] && !(*items_[i] == *other.items_[i])) return false;
  return true;
}

ClipboardItemList makeItemList(std::vector<ClipboardItem> items) {
  return std::make_shared<const ItemList>(std::move(items));
}

}  // namespace corvane
