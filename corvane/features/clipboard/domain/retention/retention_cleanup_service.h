/*
 * Declares the retention cleanup interface and its implementation. The implementation reads the
 * current user through AuthRepository and that user's retention days through SettingsRepository,
 * then deletes expired items through LocalClipboardRepository, taking now from the injected clock.
 */
#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "corvane/core/domain/auth_repository.h"
#include "corvane/core/domain/settings_repository.h"
#include "corvane/features/clipboard/domain/repositories/local_clipboard_repository.h"
#include "foundation/async/clock.h"

namespace corvane {

// Removes history items past the user's retention period. UI thread only.
class RetentionCleanupService {
 public:
  virtual ~RetentionCleanupService() = default;
  // Never fails: failures are logged and reported here.
  virtual QCoro::Task<void> cleanupExpiredItems() = 0;
};

// Holds its collaborators as shared pointers; the clock defaults to the system clock, and another
// clock can be passed to fix what now is.
class RetentionCleanupServiceImpl : public RetentionCleanupService {
 public:
  RetentionCleanupServiceImpl(std::shared_ptr<LocalClipboardRepository> store,
                              std::shared_ptr<SettingsRepository> settings,
                              std::shared_ptr<AuthRepository> auth,
                              std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  QCoro::Task<void> cleanupExpiredItems() override;

 private:
  QCoro::Task<void> run();

  std::shared_ptr<LocalClipboardRepository> store_;
  std::shared_ptr<SettingsRepository> settings_;
  std::shared_ptr<AuthRepository> auth_;
  std::shared_ptr<foundation::Clock> clock_;
};

}  // namespace corvane
