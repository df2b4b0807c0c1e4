#pragma once

#include "corvane/features/feedback/feedback_state.h"
#include "foundation/bloc/cubit.h"

namespace corvane {

// Carries the tray's request for the feedback form to the view that opens it.
class FeedbackCubit : public foundation::Cubit<FeedbackState> {
 public:
  FeedbackCubit();

  void requestFeedback();
  void clearRequest();
  void close() override;
};

}  // namespace corvane
