/*
 * Checks that FakeClock runs a single-shot callback only once advanced time reaches its delay:
 * nothing after 9 of 10 ms, one call at 10.
 */
#include <gtest/gtest.h>

#include "foundation/async/clock.h"
#include "foundation/async/event_loop.h"

TEST(Smoke, FakeClockFires) {
  foundation::FakeClock clock;
  int fired = 0;
  clock.singleShot(std::chrono::milliseconds(10), [&] { ++fired; });
  clock.advance(std::chrono::milliseconds(9));
  EXPECT_EQ(fired, 0);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(fired, 1);
}
