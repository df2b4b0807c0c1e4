#pragma once

#include <memory>

#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/clipboard_outbox_local_data_source.h"

namespace corvane {

// The outbox rows of ClipboardDatabase (queued operations on history items), one job per call on
// the database's SQLite worker. Called on the UI thread.
class DriftClipboardOutboxLocalDataSource : public ClipboardOutboxLocalDataSource {
 public:
  explicit DriftClipboardOutboxLocalDataSource(std::shared_ptr<ClipboardDatabase> database);

  QCoro::Task<void> enqueue(ClipboardOutboxModel model) override;
  QCoro::Task<void> clear() override;

  static ClipboardOutboxEntry toRow(const ClipboardOutboxModel& model);

 private:
  std::shared_ptr<ClipboardDatabase> database_;
};

}  // namespace corvane
