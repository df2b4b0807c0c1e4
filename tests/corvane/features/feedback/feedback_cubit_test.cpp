/*
 * Tests FeedbackCubit's requested flag, and openRequestedFeedback, which must clear that flag
 * whether the form opens, the view is gone, or the service throws. Log lines are captured to count
 * the two failure messages.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "corvane/core/feedback/wiredash_feedback_service.h"
#include "corvane/features/feedback/feedback_cubit.h"
#include "corvane/features/feedback/feedback_request.h"
#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/feedback/feedback_controller.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/recording_http_transport.h"

using corvane::FeedbackCubit;
using corvane::FeedbackState;
using foundation::runUntilDone;

namespace {

TEST(FeedbackCubit, RaisesAndClearsTheRequest) {
  FeedbackCubit cubit;
  EXPECT_FALSE(cubit.state().requested);
  std::vector<bool> seen;
  auto subscription =
      cubit.stream().listen([&](const FeedbackState& s) { seen.push_back(s.requested); });
  cubit.requestFeedback();
  cubit.requestFeedback();  // a second request while raised changes nothing
  cubit.clearRequest();
  cubit.requestFeedback();
  cubit.close();  // clears first
  foundation::flushEvents();
  // The stream sees only changes: the duplicate request adds nothing, and close contributes the
  // final false.
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(cubit.state().requested);
  EXPECT_TRUE(cubit.isClosed());
}

// A service whose show always throws. The co_return makes show a coroutine, so the exception is
// stored in the returned task and raised when the task is awaited.
class ThrowingFeedbackService : public corvane::FeedbackService {
 public:
  QCoro::Task<void> show(QWidget*) override {
    throw foundation::StateError("broken service");
    co_return;
  }
  QCoro::Task<void> setMetadata(foundation::Json) override { co_return; }
  QCoro::Task<void> clearMetadata() override { co_return; }
};

TEST(OpenRequestedFeedback, TheRequestIsClearedInEveryCase) {
  foundation::CapturingLogSink logs;
  auto transport = std::make_shared<sdk::RecordingHttpTransport>();
  auto service = std::make_shared<corvane::WiredashFeedbackService>();

  enum class Case { viewAlive, viewGoneBeforeTheFormOpens, serviceFails };
  // Each case builds a fresh root widget, which owns the feedback controller and the view.
  for (Case c : {Case::viewAlive, Case::viewGoneBeforeTheFormOpens, Case::serviceFails}) {
    auto root = std::make_unique<QWidget>();
    auto* controller =
        new sdk::FeedbackController(root.get(), {"https://f.example.com", "p", "s"}, transport);
    // QPointer becomes null when the root is destroyed, which is how the gone-view case reaches
    // openRequestedFeedback.
    QPointer<QWidget> view = new QWidget(root.get());
    auto cubit = std::make_shared<FeedbackCubit>();
    cubit->requestFeedback();

    std::shared_ptr<corvane::FeedbackService> used = service;
    // Resetting root destroys the controller and the view before the feedback is opened.
    if (c == Case::viewGoneBeforeTheFormOpens) root.reset();
    if (c == Case::serviceFails) used = std::make_shared<ThrowingFeedbackService>();
    runUntilDone(corvane::openRequestedFeedback(cubit, used, view));

    EXPECT_FALSE(cubit->state().requested) << static_cast<int>(c);
    // A form exists only in the case where the view is still alive.
    if (c == Case::viewAlive) {
      EXPECT_NE(controller->form(), nullptr);
    }
  }
  // Across the three cases, exactly one message of each kind is logged.
  EXPECT_EQ(logs.matching("Feedback error showing UI").size(), 1u);
  EXPECT_EQ(logs.matching("Feedback form could not be opened").size(), 1u);
}

}  // namespace
