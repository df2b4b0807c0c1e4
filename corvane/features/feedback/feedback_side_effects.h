#pragma once

#include "corvane/core/widgets/side_effect_listener.h"

namespace corvane {

// Opens the feedback form when FeedbackCubit raises a request, then clears
// the request (while the view is mounted) so the next one is seen.
class FeedbackSideEffects {
 public:
  static SideEffectList listeners();
};

}  // namespace corvane
