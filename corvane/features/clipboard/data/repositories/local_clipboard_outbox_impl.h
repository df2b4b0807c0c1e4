/*
 * Declares the local outbox repository, which keeps a shared handle to the outbox data source and
 * sends every operation to it.
 */
#pragma once

#include <memory>

#include "corvane/features/clipboard/data/datasources/clipboard_outbox_local_data_source.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_outbox_repository.h"

namespace corvane {

class LocalClipboardOutboxImpl : public LocalClipboardOutboxRepository {
 public:
  explicit LocalClipboardOutboxImpl(std::shared_ptr<ClipboardOutboxLocalDataSource> dataSource);

  QCoro::Task<void> enqueue(ClipboardOutbox entry) override;
  QCoro::Task<void> clear() override;

 private:
  // Shared ownership: the data source lives as long as any holder.
  std::shared_ptr<ClipboardOutboxLocalDataSource> dataSource_;
};

}  // namespace corvane
