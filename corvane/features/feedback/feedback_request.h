#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "corvane/core/feedback/feedback_service.h"
#include "corvane/features/feedback/feedback_cubit.h"

namespace corvane {

// Answers a raised feedback request: opens the form from `context` and then clears the request
// whatever happened, also when the view is gone by then, so that the next "Send Feedback" is
// seen again.
QCoro::Task<void> openRequestedFeedback(std::shared_ptr<FeedbackCubit> cubit,
                                        std::shared_ptr<FeedbackService> service,
                                        QPointer<QWidget> context);

}  // namespace corvane
