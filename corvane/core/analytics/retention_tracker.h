#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "corvane/core/analytics/day_bucket.h"
#include "corvane/core/services/secure_storage/secure_storage_service.h"
#include "foundation/async/clock.h"

namespace corvane {

// Launch and first-capture bookkeeping, kept in the secure storage across restarts.
class RetentionTracker {
 public:
  static constexpr const char* kFirstLaunchKey = "analytics_first_launch_timestamp";
  static constexpr const char* kLastLaunchKey = "analytics_last_launch_timestamp";
  static constexpr const char* kFirstCaptureKey = "analytics_first_clipboard_capture";

  explicit RetentionTracker(std::shared_ptr<SecureStorageService> storage,
                            std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  virtual ~RetentionTracker() = default;

  // Reports "app_first_launch" at the first launch and "app_opened" with its day bucket at every
  // launch. Storage failures and an unreadable stored time pass to the caller.
  virtual QCoro::Task<void> trackAppOpened();
  // True once per installation of the secure storage.
  virtual QCoro::Task<bool> isFirstClipboardCapture();

 private:
  std::shared_ptr<SecureStorageService> storage_;
  std::shared_ptr<foundation::Clock> clock_;
  // Once known, the first capture is not read again at every capture.
  bool captured_ = false;
};

}  // namespace corvane
