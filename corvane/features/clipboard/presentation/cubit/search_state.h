/*
 * Holds what the search view shows: the trimmed query, the type filter and the matching slice,
 * with pinned and unpinned views of the results.
 */
#pragma once

#include <string>

#include "corvane/core/errors/value_wrapper.h"
#include "corvane/features/clipboard/data/database/live_item_list.h"
#include "corvane/features/clipboard/domain/entities/clipboard_enums.h"
#include "corvane/features/clipboard/domain/entities/item_slice.h"

namespace corvane {

struct SearchState {
  ClipboardItemType filterType = ClipboardItemType::unknown;  // unknown: all types
  std::string query;                                          // trimmed
  ValueWrapper<ItemSlice> searchResults{Status::initial, ItemSlice()};

  // A type filter alone, with an empty query, still counts as search mode.
  bool isSearchMode() const { return !query.empty() || filterType != ClipboardItemType::unknown; }
  ItemSlice pinnedItems() const {
    // Results holding no slice, as while loading, give an empty one.
    if (!searchResults.value()) return {};
    return searchResults.value()->where([](const ClipboardItem& i) { return i.isPinned; });
  }
  ItemSlice unPinnedItems() const {
    if (!searchResults.value()) return {};
    return searchResults.value()->where([](const ClipboardItem& i) { return !i.isPinned; });
  }
  // Both, as the history splits them.
  std::pair<ItemSlice, ItemSlice> pinnedAndUnpinnedItems() const {
    if (!searchResults.value()) return {};
    return splitPinned(*searchResults.value());
  }
  bool operator==(const SearchState&) const = default;
};

}  // namespace corvane
