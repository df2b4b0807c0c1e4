#pragma once

#include "corvane/core/widgets/side_effect_listener.h"

namespace corvane {

// A change of the accessibility permission puts the window back on top once
// the frame is drawn (errors ignored).
class AccessibilitySideEffects {
 public:
  static SideEffectList listeners();
};

}  // namespace corvane
