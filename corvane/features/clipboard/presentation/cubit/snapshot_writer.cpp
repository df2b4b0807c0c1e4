#include "corvane/features/clipboard/presentation/cubit/snapshot_writer.h"

#include "corvane/core/storage/run_in_background.h"
#include "foundation/async/detach.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

void SnapshotWriter::schedule(Encode encode) {
  next_ = std::move(encode);
  if (running_) return;
  running_ = true;
  foundation::detach(run(), "Writing the " + key_ + " snapshot", key_);
}

QCoro::Task<void> SnapshotWriter::run() {
  auto self = shared_from_this();
  while (next_) {
    Encode encode = std::move(*next_);
    next_.reset();
    std::optional<foundation::Json> json;
    try {
      auto encoding = runInBackground<std::optional<foundation::Json>>(std::move(encode));
      json = co_await std::move(encoding);
    } catch (...) {
      auto e = std::current_exception();
      foundation::Log(key_).error("Error serializing state: " + foundation::errorText(e), e,
                                  foundation::stackTraceOf(e));
    }
    auto storage = foundation::hydratedStorage();
    // The store keeps only the newest of queued writes, so this is not awaited.
    if (json && storage)
      foundation::detach(storage->write(key_, std::move(*json)), "Saving " + key_, key_);
  }
  running_ = false;
}

}  // namespace corvane
