#pragma once

#include <qcoro/qcorotask.h>

#include "corvane/features/clipboard/domain/entities/clipboard_outbox.h"

namespace corvane {

// Records every local change to an item; written, never read back.
class LocalClipboardOutboxRepository {
 public:
  virtual ~LocalClipboardOutboxRepository() = default;
  // Stored as pending; fails with CacheException.
  virtual QCoro::Task<void> enqueue(ClipboardOutbox entry) = 0;
  virtual QCoro::Task<void> clear() = 0;
};

}  // namespace corvane
