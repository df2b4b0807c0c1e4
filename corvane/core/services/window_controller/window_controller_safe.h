#pragma once

#include "corvane/core/services/window_controller/window_controller.h"

namespace corvane {

// Changes always-on-top once the current frame is drawn, for views that
// react during a build; every error is ignored.
QCoro::Task<void> setSafeAlwaysOnTop(WindowController& controller, bool alwaysOnTop = true);

}  // namespace corvane
