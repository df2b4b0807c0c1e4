#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "corvane/core/storage/state_store.h"
#include "platform/paths/paths.h"

namespace corvane {

// Both run on the UI thread.

// Deletes a state store an older version left in the temporary folder;
// failures are logged and start-up goes on.
QCoro::Task<void> cleanupOldHydratedStorage(std::shared_ptr<platform::Paths> paths);

// Opens the state store in the application-support folder, which is first
// made user-only with everything in it (0700 folders, 0600 files). A store that
// cannot be opened is deleted and opened once more; a second failure is
// rethrown. A store held by another process (StateStoreLocked) is in use,
// not damaged: its files are left alone and the error is rethrown at once.
QCoro::Task<std::shared_ptr<StateStore>> initializeHydratedStorage(
    std::shared_ptr<platform::Paths> paths);

}  // namespace corvane
