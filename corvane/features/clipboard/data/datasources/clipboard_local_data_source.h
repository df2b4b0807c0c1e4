#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/models/clipboard_item_model.h"
#include "foundation/stream/stream.h"
#include "foundation/time/date_time.h"

namespace corvane {

// History rows in and out as models; neither catches nor logs.
class ClipboardLocalDataSource {
 public:
  virtual ~ClipboardLocalDataSource() = default;

  // Every item row, for good.
  virtual QCoro::Task<void> clear() = 0;
  // Live items, newest first, at most cap; rows become items on the worker.
  virtual foundation::Stream<ClipboardItemList> watchAll(int cap) = 0;
  // Insert or update, in one transaction.
  virtual QCoro::Task<void> put(ClipboardItemModel model) = 0;
  virtual QCoro::Task<std::optional<ClipboardItemModel>> getByContentHash(
      std::string contentHash, std::optional<std::string> preferredId = std::nullopt) = 0;
  // Soft delete, in one transaction.
  virtual QCoro::Task<void> deleteById(std::string id) = 0;
  virtual QCoro::Task<std::vector<ClipboardItemModel>> getAll() = 0;
  virtual QCoro::Task<int> getCountNonDeleted() = 0;
  virtual QCoro::Task<std::vector<ClipboardItemModel>> getPotentiallyExpiredItems(
      foundation::DateTime cutoff) = 0;

  // A capture under the history cap, in one transaction (so listeners get one list): content
  // live under another id adds no row, and that row is used again (taking the capture's times)
  // only when it is hidden beyond the newest cap items; a write that adds a live row while at
  // least cap rows are live first soft-deletes one row: the oldest unpinned one, or the oldest
  // when every live row is pinned. The number of rows evicted (0 or 1).
  virtual QCoro::Task<int> putWithLimit(ClipboardItemModel model, int cap) = 0;
  // Soft-deletes the oldest unpinned rows while more than cap rows are live (the user lowered
  // the cap), in one transaction; pinned rows stay. The number of rows evicted.
  virtual QCoro::Task<int> trimToCap(int cap) = 0;
};

}  // namespace corvane
