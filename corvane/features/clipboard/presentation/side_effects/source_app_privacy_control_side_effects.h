#pragma once

#include "corvane/app/view/app_side_effects_listener.h"

namespace corvane {

// Confirms a change of an application's tracking with a toast and closes
// the details panel (its selection), whatever the outcome.
class SourceAppPrivacyControlSideEffects {
 public:
  static SideEffectList listeners();
};

}  // namespace corvane
