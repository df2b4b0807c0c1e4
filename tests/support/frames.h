#pragma once

#include "engine/frame/frame.h"
#include "foundation/async/event_loop.h"

namespace test_support {

// Runs queued events and ends the frame they scheduled, `rounds` times, then runs
// what the last frame started.
inline void settleFrames(int rounds = 4) {
  for (int i = 0; i < rounds; ++i) {
    foundation::flushEvents();
    engine::Frame::instance().endFrame();
  }
  foundation::flushEvents();
}

}  // namespace test_support
