#include "engine/frame/frame.h"

#include "engine/errors/framework_errors.h"

#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/async/thread_check.h"

namespace engine {

Frame& Frame::instance() {
  // Never destroyed: callbacks may be queued until the process ends.
  static Frame* frame = new Frame();
  return *frame;
}

void Frame::addPostFrameCallback(std::function<void()> fn) {
  foundation::assertOnUiThread("Frame::addPostFrameCallback");
  if (!fn) return;
  pending_.push_back(std::move(fn));
  scheduleFrame();
}

void Frame::scheduleFrame() {
  if (scheduled_) return;
  scheduled_ = true;
  foundation::post([this, frame = frameNumber_] {
    // Stale when endFrame() already ended this frame by hand.
    if (frameNumber_ == frame) endFrame();
  });
}

void Frame::endFrame() {
  scheduled_ = false;
  ++frameNumber_;
  std::vector<std::function<void()>> callbacks;
  callbacks.swap(pending_);
  for (auto& fn : callbacks) {
    try {
      fn();
    } catch (...) {
      reportFrameworkError(std::current_exception(), "A post-frame callback", "Frame");
    }
  }
}

}  // namespace engine
