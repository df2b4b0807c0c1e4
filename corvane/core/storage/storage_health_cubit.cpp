/*
 * Collects database file troubles into the cubit's state. watch installs callbacks on the database
 * options that post each report to the event loop, and a report reaches the cubit only if the
 * cubit still exists. report keeps at most one trouble per file, while kept-aside files accumulate
 * until dismissed.
 */
#include "corvane/core/storage/storage_health_cubit.h"

#include <algorithm>

#include "foundation/async/event_loop.h"

namespace corvane {

void StorageHealthCubit::watch(platform::sqlite::DatabaseOptions& options,
                               const std::string& file) {
  std::weak_ptr<StorageHealthCubit> weak = weak_from_this();
  options.onTrouble = [weak, file](const std::optional<platform::sqlite::FileTrouble>& trouble) {
    foundation::post([weak, file, trouble] {
      if (auto self = weak.lock()) self->report(file, trouble);
    });
  };
  options.onKeptAside = [weak, file](const std::string& keptAs, const std::string&) {
    foundation::post([weak, file, keptAs] {
      if (auto self = weak.lock()) self->reportKeptAside(file, keptAs);
    });
  };
}

void StorageHealthCubit::report(const std::string& file,
                                const std::optional<platform::sqlite::FileTrouble>& trouble) {
  if (isClosed()) return;
  StorageHealthState next = state();
  auto it = std::find_if(next.troubles.begin(), next.troubles.end(),
                         [&](const DatabaseTrouble& t) { return t.file == file; });
  // No trouble means the file recovered: its entry is removed, and nothing is emitted when it had
  // none.
  if (!trouble) {
    if (it == next.troubles.end()) return;
    next.troubles.erase(it);
  } else {
    // A new trouble replaces the file's entry in place, so a file reported twice still has one
    // entry in the same position.
    DatabaseTrouble now{file, trouble->opening, trouble->reason};
    if (it == next.troubles.end())
      next.troubles.push_back(std::move(now));
    else
      *it = std::move(now);
  }
  emit(std::move(next));
}

void StorageHealthCubit::reportKeptAside(const std::string& file, const std::string& keptAs) {
  if (isClosed()) return;
  StorageHealthState next = state();
  // Unlike troubles, a file kept aside twice appears twice.
  next.keptAside.push_back({file, keptAs});
  emit(std::move(next));
}

void StorageHealthCubit::dismissKeptAside() {
  if (isClosed() || state().keptAside.empty()) return;
  StorageHealthState next = state();
  next.keptAside.clear();
  emit(std::move(next));
}

}  // namespace corvane
