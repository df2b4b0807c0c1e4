#include "corvane/core/services/window_controller/window_controller_safe.h"

#include "corvane/core/storage/completion.h"
#include "engine/frame/frame.h"
#include "foundation/async/event_loop.h"

namespace corvane {

QCoro::Task<void> setSafeAlwaysOnTop(WindowController& controller, bool alwaysOnTop) {
  try {
    auto frameDone = std::make_shared<Completion<bool>>();
    // Resumed from the event loop, not from inside the frame's callbacks.
    engine::Frame::instance().addPostFrameCallback(
        [frameDone]() { foundation::post([frameDone]() { frameDone->complete(true); }); });
    engine::Frame::instance().scheduleFrame();
    Completion<bool>::Awaiter drawn{frameDone};  // named: g++ 12 mishandles awaited temporaries
    co_await drawn;
    auto set = controller.setAlwaysOnTop(alwaysOnTop);
    co_await std::move(set);
  } catch (...) {
  }
}

}  // namespace corvane
