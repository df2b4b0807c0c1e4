#pragma once

#include "corvane/app/view/app_side_effects_listener.h"

namespace corvane {

// Sign-out's two listeners on AuthCubit: the confirmation dialog for a
// request, and the return to the home page after a successful sign-out.
class LogoutSideEffects {
 public:
  static SideEffectList listeners();
};

}  // namespace corvane
