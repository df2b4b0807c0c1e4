/*
 * Builds a listener that opens the feedback form each time FeedbackCubit's flag goes up. Each
 * opening runs as a detached task that clears the request afterwards.
 */
#include "corvane/features/feedback/feedback_side_effects.h"

#include <QPointer>

#include "corvane/core/feedback/feedback_service.h"
#include "corvane/core/widgets/mounted.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/features/feedback/feedback_cubit.h"
#include "foundation/async/detach.h"

namespace corvane {

namespace {
QCoro::Task<void> showForm(QPointer<QWidget> context) {
  auto shown = foundation::getIt().get<FeedbackService>()->show(context);
  co_await std::move(shown);
  // The request is cleared only while the view still exists and is mounted; otherwise it stays
  // raised.
  if (context && isMounted(context)) foundation::getIt().get<FeedbackCubit>()->clearRequest();
}
}  // namespace

SideEffectList FeedbackSideEffects::listeners() {
  return {[](QWidget* child) -> QWidget* {
    return new SafeBlocListener<FeedbackCubit>(
        [](const FeedbackState& previous, const FeedbackState& next) {
          // Only changes of the flag reach the handler, which then ignores the change back to
          // false.
          return previous.requested != next.requested;
        },
        [](QWidget* context, const FeedbackState& state) {
          if (!state.requested) return;
          foundation::detach(showForm(context), "FeedbackSideEffects");
        },
        child);
  }};
}

}  // namespace corvane
