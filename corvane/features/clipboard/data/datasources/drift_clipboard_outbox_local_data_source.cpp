#include "corvane/features/clipboard/data/datasources/drift_clipboard_outbox_local_data_source.h"

namespace corvane {

DriftClipboardOutboxLocalDataSource::DriftClipboardOutboxLocalDataSource(
    std::shared_ptr<ClipboardDatabase> database)
    : database_(std::move(database)) {}

ClipboardOutboxEntry DriftClipboardOutboxLocalDataSource::toRow(const ClipboardOutboxModel& m) {
  ClipboardOutboxEntry row;
  row.operationId = m.id;
  row.entityId = m.entityId;
  row.userId = m.userId;
  row.operationType = enumName(m.operationType);
  if (m.payload) row.payload = m.payload->dump();
  row.deviceId = m.deviceId;
  row.sentAt = m.sentAt;
  row.retryCount = m.retryCount;
  row.lastError = m.lastError;
  row.createdAt = m.createdAt;
  return row;
}

QCoro::Task<void> DriftClipboardOutboxLocalDataSource::enqueue(ClipboardOutboxModel model) {
  auto task = database_->upsertOutbox(toRow(model));
  co_await std::move(task);
}

QCoro::Task<void> DriftClipboardOutboxLocalDataSource::clear() {
  auto task = database_->clearOutbox();
  co_await std::move(task);
}

}  // namespace corvane
