/*
 * Implements the derived views and the equality of the history state. Pinned and unpinned slices
 * are filtered from clipboardItems, which reads as empty while it holds no list. Items, tags and
 * item tags compare by their own equality, while the source applications and the outbox history
 * compare through their JSON forms.
 */
#include "corvane/features/clipboard/presentation/cubit/clipboard_state.h"

#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/features/clipboard/data/database/live_item_list.h"
#include "corvane/features/clipboard/data/mappers/clipboard_mapper.h"

namespace corvane {

namespace {

// Status, error and the presence of a value must agree. Two absent values then match, and two
// present ones are compared by their JSON with the icon included.
bool sameApp(const ValueWrapper<SourceApp>& a, const ValueWrapper<SourceApp>& b) {
  if (a.status() != b.status() || a.error() != b.error()) return false;
  if (a.value().has_value() != b.value().has_value()) return false;
  return !a.value() || SourceAppModel::fromEntity(*a.value()).toJsonWithIcon() ==
                           SourceAppModel::fromEntity(*b.value()).toJsonWithIcon();
}

// After status and error, the two history lists are compared as the mapper's JSON of each.
bool sameHistory(const ValueWrapper<std::vector<ClipboardOutbox>>& a,
                 const ValueWrapper<std::vector<ClipboardOutbox>>& b) {
  return a.status() == b.status() && a.error() == b.error() &&
         ClipboardMapper::historyToJson(a.value()) == ClipboardMapper::historyToJson(b.value());
}

}  // namespace

ItemSlice ClipboardState::pinnedItems() const {
  // A wrapper holding no list, as before the first load, gives an empty slice instead of being
  // dereferenced.
  if (!clipboardItems.value()) return {};
  return clipboardItems.value()->where([](const ClipboardItem& i) { return i.isPinned; });
}

ItemSlice ClipboardState::unPinnedItems() const {
  if (!clipboardItems.value()) return {};
  return clipboardItems.value()->where([](const ClipboardItem& i) { return !i.isPinned; });
}

std::pair<ItemSlice, ItemSlice> ClipboardState::pinnedAndUnpinnedItems() const {
  if (!clipboardItems.value()) return {};
  return splitPinned(*clipboardItems.value());
}

int ClipboardState::totalItemsCount() const {
  return clipboardItems.value() ? static_cast<int>(clipboardItems.value()->size()) : 0;
}

bool ClipboardState::operator==(const ClipboardState& other) const {
  return clipboardItems == other.clipboardItems && tags == other.tags &&
         clipboardItemTags == other.clipboardItemTags &&
         sameApp(excludeAppResult, other.excludeAppResult) &&
         sameApp(includeAppResult, other.includeAppResult) &&
         sameHistory(clipboardHistory, other.clipboardHistory);
}

}  // namespace corvane
