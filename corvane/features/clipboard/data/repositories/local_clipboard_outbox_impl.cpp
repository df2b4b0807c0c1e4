/*
 * Writes outbox entries through the local data source, converting each entry to its model first.
 */
#include "corvane/features/clipboard/data/repositories/local_clipboard_outbox_impl.h"

#include "corvane/core/errors/exceptions.h"
#include "foundation/errors/exception.h"

namespace corvane {

LocalClipboardOutboxImpl::LocalClipboardOutboxImpl(
    std::shared_ptr<ClipboardOutboxLocalDataSource> dataSource)
    : dataSource_(std::move(dataSource)) {}

QCoro::Task<void> LocalClipboardOutboxImpl::enqueue(ClipboardOutbox entry) {
  std::exception_ptr error;
  try {
    // fromEntity sets the status to pending, whatever the entry carried.
    auto task = dataSource_->enqueue(ClipboardOutboxModel::fromEntity(entry));
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  // A failure to start the write and a failure while awaiting it both end here, rethrown as a
  // CacheException carrying the cause's text.
  if (error) throw CacheException("Failed to enqueue outbox op: " + foundation::errorText(error));
}

QCoro::Task<void> LocalClipboardOutboxImpl::clear() {
  auto task = dataSource_->clear();
  co_await std::move(task);
}

}  // namespace corvane
