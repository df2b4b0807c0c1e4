#pragma once

#include <memory>

#include "corvane/core/feedback/feedback_service.h"
#include "foundation/async/clock.h"

namespace corvane {

// Talks to the feedback client of the root view. Of the metadata only "userId" and
// "userEmail" are read: they become the feedback's user properties. A client that is off
// (this build has no feedback service) opens nothing, so a toast says so.
class WiredashFeedbackService : public FeedbackService {
 public:
  static constexpr const char* kLoggerName = "WiredashFeedbackService";
  // Told in a toast when the build has no feedback service to send to.
  static constexpr const char* kUnavailable = "Feedback is not available in this build of Tarvolt";

  explicit WiredashFeedbackService(
      foundation::Json metadata = foundation::Json::object(),
      std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  QCoro::Task<void> show(QWidget* context) override;
  QCoro::Task<void> setMetadata(foundation::Json metadata) override;
  QCoro::Task<void> clearMetadata() override;

  const foundation::Json& metadata() const { return metadata_; }

 private:
  foundation::Json metadata_;
  std::shared_ptr<foundation::Clock> clock_;
};

}  // namespace corvane
