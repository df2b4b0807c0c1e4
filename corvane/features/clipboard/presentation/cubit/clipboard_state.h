#pragma once

#include <optional>
#include <vector>

#include "corvane/core/errors/value_wrapper.h"
#include "corvane/core/platform/source_app/source_app.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item_tag.h"
#include "corvane/features/clipboard/domain/entities/clipboard_outbox.h"
#include "corvane/features/clipboard/domain/entities/item_slice.h"
#include "corvane/features/clipboard/domain/entities/tag.h"

namespace corvane {

// The history list as the clipboard state holder publishes it. Only
// clipboardItems changes; the other fields are kept as restored.
struct ClipboardState {
  ValueWrapper<std::vector<ClipboardOutbox>> clipboardHistory{Status::initial,
                                                              std::vector<ClipboardOutbox>{}};
  // The store's shared live list, newest first.
  ValueWrapper<ItemSlice> clipboardItems{Status::initial, ItemSlice()};
  ValueWrapper<std::vector<ClipboardItemTag>> clipboardItemTags{Status::initial,
                                                                std::vector<ClipboardItemTag>{}};
  ValueWrapper<SourceApp> excludeAppResult;
  ValueWrapper<SourceApp> includeAppResult;
  ValueWrapper<std::vector<Tag>> tags{Status::initial, std::vector<Tag>{}};

  ClipboardState copyWith(ValueWrapper<ItemSlice> items) const {
    ClipboardState next = *this;
    next.clipboardItems = std::move(items);
    return next;
  }

  ItemSlice pinnedItems() const;
  ItemSlice unPinnedItems() const;
  // Both: from the facts of a live list, else in one pass over the list.
  std::pair<ItemSlice, ItemSlice> pinnedAndUnpinnedItems() const;
  int totalItemsCount() const;

  // Outbox entries and applications are compared by their JSON forms.
  bool operator==(const ClipboardState& other) const;
};

}  // namespace corvane
