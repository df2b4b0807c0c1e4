#pragma once

#include <memory>

#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/clipboard_local_data_source.h"

namespace corvane {

// The history rows of ClipboardDatabase: each call is one job (writes one transaction) on the
// database's SQLite worker, and the cap's eviction runs in the same transaction as the row it
// makes room for. Called on the UI thread.
class DriftClipboardLocalDataSource : public ClipboardLocalDataSource {
 public:
  explicit DriftClipboardLocalDataSource(std::shared_ptr<ClipboardDatabase> database);

  QCoro::Task<void> clear() override;
  foundation::Stream<ClipboardItemList> watchAll(int cap) override;
  QCoro::Task<void> put(ClipboardItemModel model) override;
  QCoro::Task<std::optional<ClipboardItemModel>> getByContentHash(
      std::string contentHash, std::optional<std::string> preferredId = std::nullopt) override;
  QCoro::Task<void> deleteById(std::string id) override;
  QCoro::Task<std::vector<ClipboardItemModel>> getAll() override;
  QCoro::Task<int> getCountNonDeleted() override;
  QCoro::Task<std::vector<ClipboardItemModel>> getPotentiallyExpiredItems(
      foundation::DateTime cutoff) override;
  QCoro::Task<int> putWithLimit(ClipboardItemModel model, int cap) override;
  QCoro::Task<int> trimToCap(int cap) override;

 private:
  // The trim to a lowered cap: soft-deletes the oldest unpinned live rows until at most keep are
  // live; pinned rows stay.
  static int evictOn(platform::sqlite::Connection& c, int keep, const foundation::DateTime& now);
  // Room for one added row: soft-deletes the oldest unpinned live row, or the oldest row when
  // every live row is pinned. The number of rows removed (0 or 1).
  static int evictOldestOn(platform::sqlite::Connection& c, const foundation::DateTime& now);

  std::shared_ptr<ClipboardDatabase> database_;
};

}  // namespace corvane
