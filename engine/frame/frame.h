#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/export.h"

namespace engine {

// Frames of the UI: work that must wait until what is being built now has been drawn
// runs as a post-frame callback. UI thread only (checked in debug builds).
class TARVOLT_ENGINE_EXPORT Frame {
 public:
  static Frame& instance();

  // Runs fn once, after the current frame, in the order added. A callback
  // added while callbacks run waits for the next frame.
  void addPostFrameCallback(std::function<void()> fn);
  // Queues a frame end on the event loop, unless one is queued already.
  void scheduleFrame();
  // Ends the frame now: runs the callbacks added so far.
  void endFrame();

 private:
  std::vector<std::function<void()>> pending_;
  bool scheduled_ = false;
  std::uint64_t frameNumber_ = 0;
};

}  // namespace engine
