#include "corvane/features/clipboard/data/datasources/drift_clipboard_local_data_source.h"

#include "corvane/features/clipboard/data/database/released_off_thread.h"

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
      [](std::vector<ClipboardItem>&& items) {
        return ClipboardItemList(releasedOffThread(std::move(items)));
      });
}

QCoro::Task<void> DriftClipboardLocalDataSource::put(ClipboardItemModel model) {
  // The row (Base64, JSON text) is built on the worker too.
  auto task =
      database_->itemTransaction([model = std::move(model)](platform::sqlite::Connection& c) {
        ClipboardDatabase::upsertItemOn(c, ClipboardDatabase::modelToCompanion(model));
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

platform::sqlite::NotificationHold DriftClipboardLocalDataSource::holdNotifications() {
  return database_->holdNotifications();
}

QCoro::Task<bool> DriftClipboardLocalDataSource::isLive(std::string id) {
  auto task = database_->isLive(std::move(id));
  auto live = co_await std::move(task);
  co_return live;
}

QCoro::Task<std::optional<ClipboardItemModel>>
DriftClipboardLocalDataSource::getEvictionCandidate() {
  auto task = database_->getEvictionCandidate();
  auto row = co_await std::move(task);
  co_return row;
}

QCoro::Task<int> DriftClipboardLocalDataSource::countLiveCreatedSince(foundation::DateTime since,
                                                                      std::string excludingId) {
  auto task = database_->countLiveCreatedSince(since, std::move(excludingId));
  auto n = co_await std::move(task);
  co_return n;
}

}  // namespace corvane
