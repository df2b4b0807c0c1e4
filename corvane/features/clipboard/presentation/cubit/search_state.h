#pragma once

#include <string>

#include "corvane/core/errors/value_wrapper.h"
#include "corvane/features/clipboard/domain/entities/clipboard_enums.h"
#include "corvane/features/clipboard/domain/entities/item_slice.h"

namespace corvane {

struct SearchState {
  ClipboardItemType filterType = ClipboardItemType::unknown;  // unknown: all types
  std::string query;                                          // trimmed
  ValueWrapper<ItemSlice> searchResults{Status::initial, ItemSlice()};

  bool isSearchMode() const { return !query.empty() || filterType != ClipboardItemType::unknown; }
  ItemSlice pinnedItems() const {
    if (!searchResults.value()) return {};
    return searchResults.value()->where([](const ClipboardItem& i) { return i.isPinned; });
  }
  ItemSlice unPinnedItems() const {
    if (!searchResults.value()) return {};
    return searchResults.value()->where([](const ClipboardItem& i) { return !i.isPinned; });
  }
  // Both, in one pass over the results.
  std::pair<ItemSlice, ItemSlice> pinnedAndUnpinnedItems() const {
    if (!searchResults.value()) return {};
    return searchResults.value()->partition([](const ClipboardItem& i) { return i.isPinned; });
  }
  bool operator==(const SearchState&) const = default;
};

}  // namespace corvane
