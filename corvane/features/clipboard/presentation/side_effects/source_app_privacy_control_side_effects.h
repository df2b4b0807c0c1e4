#pragma once

#include "corvane/core/widgets/side_effect_listener.h"

namespace corvane {

// Confirms a change of an application's tracking with a toast and closes
// the details panel (its selection), whatever the outcome.
class SourceAppPrivacyControlSideEffects {
 public:
  static SideEffectList listeners();
};

}  // namespace corvane
