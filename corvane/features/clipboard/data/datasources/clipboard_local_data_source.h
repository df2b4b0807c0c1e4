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

  // Writes made while the hold lives publish one new list when it goes.
  virtual platform::sqlite::NotificationHold holdNotifications() = 0;

  // What the history cap needs without reading every item.
  virtual QCoro::Task<bool> isLive(std::string id) = 0;
  virtual QCoro::Task<std::optional<ClipboardItemModel>> getEvictionCandidate() = 0;
  virtual QCoro::Task<int> countLiveCreatedSince(foundation::DateTime since,
                                                 std::string excludingId) = 0;
};

}  // namespace corvane
