#pragma once

#include <qcoro/qcorotask.h>

#include "corvane/features/clipboard/data/models/clipboard_outbox_model.h"

namespace corvane {

class ClipboardOutboxLocalDataSource {
 public:
  virtual ~ClipboardOutboxLocalDataSource() = default;
  // Insert, or update the row with the same operation id (its status stays).
  virtual QCoro::Task<void> enqueue(ClipboardOutboxModel model) = 0;
  virtual QCoro::Task<void> clear() = 0;
};

}  // namespace corvane
