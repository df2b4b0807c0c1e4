#include "corvane/features/clipboard/data/datasources/drift_clipboard_local_data_source.h"

#include "corvane/features/clipboard/data/database/live_item_list.h"

namespace corvane {

DriftClipboardLocalDataSource::DriftClipboardLocalDataSource(
    std::shared_ptr<ClipboardDatabase> database)
    : database_(std::move(database)) {}

QCoro::Task<void> DriftClipboardLocalDataSource::clear() {
  auto task = database_->clearAll();
  co_await std::move(task);
}

foundation::Stream<ClipboardItemList> DriftClipboardLocalDataSource::watchAll(int cap) {
  return database_->watchAllEntriesAs(
      cap, [](ClipboardItemModel&& model) { return std::move(model).toEntity(); },
      [](std::vector<ItemList::Shared>&& items) { return liveItemList(std::move(items)); });
}

QCoro::Task<void> DriftClipboardLocalDataSource::put(ClipboardItemModel model) {
  // The row (Base64, JSON text) is built on the worker too.
  auto task = database_->itemTransaction(
      [model = std::move(model)](platform::sqlite::Connection& c) mutable {
        ClipboardDatabase::upsertItemOn(c, ClipboardDatabase::modelToCompanion(std::move(model)));
      });
  co_await std::move(task);
}

QCoro::Task<std::optional<ClipboardItemModel>> DriftClipboardLocalDataSource::getByContentHash(
    std::string contentHash, std::optional<std::string> preferredId) {
  auto task = database_->getByContentHash(std::move(contentHash), std::move(preferredId));
  auto row = co_await std::move(task);
  co_return row;
}

QCoro::Task<void> DriftClipboardLocalDataSource::deleteById(std::string id) {
  const auto now = database_->clock().now().toUtc();
  auto task =
      database_->itemTransaction([id = std::move(id), now](platform::sqlite::Connection& c) {
        ClipboardDatabase::deleteByIdOn(c, id, now);
      });
  co_await std::move(task);
  auto emptying = database_->checkpoint();
  co_await std::move(emptying);
}

QCoro::Task<std::vector<ClipboardItemModel>> DriftClipboardLocalDataSource::getAll() {
  auto task = database_->getAllEntries();
  auto rows = co_await std::move(task);
  co_return rows;
}

QCoro::Task<int> DriftClipboardLocalDataSource::getCountNonDeleted() {
  auto task = database_->getCountNonDeleted();
  auto n = co_await std::move(task);
  co_return n;
}

QCoro::Task<std::vector<ClipboardItemModel>>
DriftClipboardLocalDataSource::getPotentiallyExpiredItems(foundation::DateTime cutoff) {
  auto task = database_->getPotentiallyExpiredItems(cutoff);
  auto rows = co_await std::move(task);
  co_return rows;
}

QCoro::Task<int> DriftClipboardLocalDataSource::putWithLimit(ClipboardItemModel model, int cap) {
  const auto now = database_->clock().now().toUtc();
  auto evicted = std::make_shared<int>(0);  // set on the worker, read once committed
  auto task = database_->itemTransaction(
      [model = std::move(model), cap, now, evicted](platform::sqlite::Connection& c) mutable {
        using DB = ClipboardDatabase;
        const auto existing = DB::liveByContentHashOn(c, model.contentHash, model.id);
        if (existing && existing->id != model.id) {
          // Only a row beyond the newest cap items (left over from a higher cap) would stay out
          // of sight: it is used again and takes the capture's time to show.
          if (DB::countLiveCreatedSinceOn(c, existing->createdAt, existing->id) < cap) return;
          ClipboardItem reused = ClipboardItemModel(*existing).toEntity();
          reused.usageCount += 1;
          reused.lastUsedAt = model.lastUsedAt ? *model.lastUsedAt : model.updatedAt;
          reused.updatedAt = model.updatedAt;
          reused.createdAt = model.createdAt;
          DB::upsertItemOn(c, DB::modelToCompanion(ClipboardItemModel::fromEntity(reused)));
          return;
        }
        // Evict only when this write adds a live row, and one row at most: a history above the
        // cap (a cap lowered while the program was stopped, another user's cap) is not emptied
        // by one copy; only the user lowering the cap trims more.
        if (!existing && !DB::isLiveOn(c, model.id) && DB::countLiveOn(c) >= cap)
          *evicted = evictOldestOn(c, now);
        // The job runs once: the capture's content is moved into the statement, not copied.
        DB::upsertItemOn(c, DB::modelToCompanion(std::move(model)));
      });
  co_await std::move(task);
  co_return *evicted;
}

QCoro::Task<int> DriftClipboardLocalDataSource::trimToCap(int cap) {
  const auto now = database_->clock().now().toUtc();
  auto evicted = std::make_shared<int>(0);
  // A cap of 0 or less stores nothing; it is no reason to empty the history.
  if (cap <= 0) co_return 0;
  // A write would make every live list run again: only when there is something to remove.
  auto counting = database_->getCountNonDeleted();
  const int live = co_await std::move(counting);
  if (live <= cap) co_return 0;
  auto task = database_->itemTransaction(
      [cap, now, evicted](platform::sqlite::Connection& c) { *evicted = evictOn(c, cap, now); });
  co_await std::move(task);
  // The user lowered the cap: as after a Delete, the removed content leaves the -wal file now.
  if (*evicted > 0) {
    auto emptying = database_->checkpoint();
    co_await std::move(emptying);
  }
  co_return *evicted;
}

int DriftClipboardLocalDataSource::evictOn(platform::sqlite::Connection& c, int keep,
                                           const foundation::DateTime& now) {
  using DB = ClipboardDatabase;
  const int live = DB::countLiveOn(c);
  if (live <= keep) return 0;
  const std::vector<std::string> victims = DB::oldestUnpinnedIdsOn(c, live - keep);
  for (const std::string& id : victims) DB::deleteByIdOn(c, id, now);
  return static_cast<int>(victims.size());
}

int DriftClipboardLocalDataSource::evictOldestOn(platform::sqlite::Connection& c,
                                                 const foundation::DateTime& now) {
  using DB = ClipboardDatabase;
  std::vector<std::string> victims = DB::oldestUnpinnedIdsOn(c, 1);
  if (victims.empty())
    if (const auto oldest = DB::evictionCandidateOn(c)) victims.push_back(oldest->id);
  for (const std::string& id : victims) DB::deleteByIdOn(c, id, now);
  return static_cast<int>(victims.size());
}

}  // namespace corvane
