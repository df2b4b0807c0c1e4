#include "corvane/core/services/window_controller/window_controller_safe.h"

#include <memory>

#include "engine/frame/frame.h"
#include "foundation/async/completion.h"

namespace corvane {

QCoro::Task<void> setSafeAlwaysOnTop(WindowController& controller, bool alwaysOnTop) {
  try {
    // Posted: resumed from the event loop, not from inside the frame's callbacks.
    auto frameDone = std::make_shared<foundation::PostedCompletion<void>>();
    engine::Frame::instance().addPostFrameCallback([frameDone]() { frameDone->complete(); });
    engine::Frame::instance().scheduleFrame();
    co_await *frameDone;
    auto set = controller.setAlwaysOnTop(alwaysOnTop);
    co_await std::move(set);
  } catch (...) {
  }
}

}  // namespace corvane
