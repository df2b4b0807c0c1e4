/*
 * Checks Frame's post-frame callbacks: those queued before endFrame run at it in order. A callback
 * added while they run waits for later, and a throwing callback does not keep the others from
 * running.
 */
#include "engine/frame/frame.h"

#include <gtest/gtest.h>

#include "foundation/async/event_loop.h"

namespace engine {
namespace {

TEST(Frame, PostFrameCallbacksRunOnceInOrderAfterTheFrame) {
  Frame& frame = Frame::instance();
  std::vector<std::string> ran;
  frame.addPostFrameCallback([&] {
    ran.push_back("a");
    frame.addPostFrameCallback([&] { ran.push_back("c"); });
  });
  frame.addPostFrameCallback([&] { ran.push_back("b"); });
  EXPECT_TRUE(ran.empty());

  frame.endFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));  // c waits for the next frame
  // Flushing events alone runs the callback that was added during the first frame.
  foundation::flushEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
  frame.endFrame();
  foundation::flushEvents();
  // Each callback ran once; the second frame found nothing left to run.
  EXPECT_EQ(ran.size(), 3u);
}

TEST(Frame, AFailingCallbackDoesNotStopTheOthers) {
  bool ran = false;
  Frame::instance().addPostFrameCallback([] { throw std::runtime_error("callback failed"); });
  Frame::instance().addPostFrameCallback([&] { ran = true; });
  // Both callbacks run from flushed events without an endFrame, despite the first one throwing.
  foundation::flushEvents();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace engine
