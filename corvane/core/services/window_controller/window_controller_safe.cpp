#include "corvane/core/services/window_controller/window_controller_safe.h"

#include "corvane/core/storage/completion.h"
#include "engine/frame/frame.h"

namespace corvane {

QCoro::Task<void> setSafeAlwaysOnTop(WindowController& controller, bool alwaysOnTop) {
  try {
    auto frameDone = std::make_shared<Completion<bool>>();
    engine::Frame::instance().addPostFrameCallback([frameDone]() { frameDone->complete(true); });
    engine::Frame::instance().scheduleFrame();
    co_await Completion<bool>::Awaiter{frameDone};
    auto set = controller.setAlwaysOnTop(alwaysOnTop);
    co_await std::move(set);
  } catch (...) {
  }
}

}  // namespace corvane
