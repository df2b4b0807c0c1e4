/*
 * Holds whether the feedback form is wanted: requestFeedback raises the flag, and clearRequest and
 * close lower it.
 */
#include "corvane/features/feedback/feedback_cubit.h"

namespace corvane {

FeedbackCubit::FeedbackCubit() : Cubit("FeedbackCubit", FeedbackState{}) {}

void FeedbackCubit::requestFeedback() { emit(FeedbackState{true}); }

void FeedbackCubit::clearRequest() { emit(FeedbackState{false}); }

void FeedbackCubit::close() {
  if (isClosed()) return;
  clearRequest();
  Cubit::close();
}

}  // namespace corvane
