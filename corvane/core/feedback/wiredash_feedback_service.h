#pragma once

#include "corvane/core/feedback/feedback_service.h"

namespace corvane {

// Talks to the feedback client of the root view. Of the metadata only "userId" and
// "userEmail" are read: they become the feedback's user properties.
class WiredashFeedbackService : public FeedbackService {
 public:
  static constexpr const char* kLoggerName = "WiredashFeedbackService";

  explicit WiredashFeedbackService(foundation::Json metadata = foundation::Json::object());

  QCoro::Task<void> show(QWidget* context) override;
  QCoro::Task<void> setMetadata(foundation::Json metadata) override;
  QCoro::Task<void> clearMetadata() override;

  const foundation::Json& metadata() const { return metadata_; }

 private:
  foundation::Json metadata_;
};

}  // namespace corvane
