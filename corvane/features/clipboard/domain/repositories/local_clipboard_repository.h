#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/stream/stream.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The history items: one live item per content hash, held to a cap.
class LocalClipboardRepository {
 public:
  virtual ~LocalClipboardRepository() = default;

  // Deletes every item for good and forgets the live lists.
  virtual QCoro::Task<void> clear() = 0;
  // The live items, newest first, at most cap; a new listener gets the
  // latest list at once. Throws CacheException when the list cannot be set up.
  virtual foundation::Stream<ClipboardItemList> watchAll(int cap) = 0;
  // Stores a capture. Content that is live under another id re-uses that
  // item; a row that is added at the cap first removes one item (the oldest
  // unpinned one, else the oldest), however far above the cap. An item that lacks
  // its large parts (ClipboardItem::partial) is refused, as by upsert.
  virtual QCoro::Task<void> upsertWithLimit(ClipboardItem item, int cap) = 0;
  // Removes the oldest unpinned items while more than cap are live, each as
  // the cap's removal; pinned items stay. Nothing for a cap of 0 or less. For
  // the user's own cap lowered while the program runs only.
  virtual QCoro::Task<void> trimToCap(int cap) = 0;
  // Stores the item unless another live item holds its content; tells
  // whether it wrote.
  virtual QCoro::Task<bool> upsert(ClipboardItem item) = 0;
  // Soft delete.
  virtual QCoro::Task<void> deleteItem(std::string id) = 0;
  // The live item of that id and content hash with its whole content (an item shown from the
  // snapshot may lack its large parts); nothing when no live item of that id holds that content.
  virtual QCoro::Task<std::optional<ClipboardItem>> getLiveItem(std::string id,
                                                                std::string contentHash) = 0;
  virtual QCoro::Task<std::vector<ClipboardItem>> getAll() = 0;
  virtual QCoro::Task<int> getCount() = 0;
  // Live, unpinned, non-snippet items created before the cutoff, newest first.
  virtual QCoro::Task<std::vector<ClipboardItem>> getPotentiallyExpiredItems(
      foundation::DateTime cutoff) = 0;
};

}  // namespace corvane
