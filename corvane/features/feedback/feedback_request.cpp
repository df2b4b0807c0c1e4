/*
 * Opens the feedback form through the service, then lowers the cubit's request. Any exception from
 * opening is logged and does not leave the task.
 */
#include "corvane/features/feedback/feedback_request.h"

#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("feedback", "openRequestedFeedback");

}  // namespace

QCoro::Task<void> openRequestedFeedback(std::shared_ptr<FeedbackCubit> cubit,
                                        std::shared_ptr<FeedbackService> service,
                                        QPointer<QWidget> context) {
  try {
    auto showing = service->show(context.data());
    co_await std::move(showing);
  } catch (...) {
    kLog.error("Feedback form could not be opened", std::current_exception());
  }
  // Skipped once the cubit is closed, so that no state is emitted into it.
  if (!cubit->isClosed()) cubit->clearRequest();
}

}  // namespace corvane
