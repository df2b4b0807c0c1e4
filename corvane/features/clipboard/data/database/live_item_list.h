#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/domain/entities/item_slice.h"

namespace corvane {

// What views need of a whole live list, found where the list is built (on the database's
// worker): a capture with the history on screen then reads no other item on the UI thread to
// split the pinned items from the others or to lay out the rows.
struct ItemListFacts {
  std::vector<std::uint32_t> pinned;      // positions of the pinned items, ascending
  std::vector<std::uint32_t> thumbnails;  // positions of the items shown as a picture, ascending
};

// The list as one shared immutable value, freed off the UI thread (see releasedOffThread), with
// its facts. Any thread.
ClipboardItemList liveItemList(std::vector<ItemList::Shared>&& items);
// The facts of a list made by liveItemList; nothing for a list made otherwise (a restored
// snapshot, a test's list), whose items are then read instead.
const ItemListFacts* factsOf(const ClipboardItemList& list);

// The pinned items of a slice and the others, in list order: a live list's facts say which are
// pinned (at 10,000 items, reading each item's flag costs more than the rest of a capture);
// other lists are read.
std::pair<ItemSlice, ItemSlice> splitPinned(const ItemSlice& items);

}  // namespace corvane
