/*
 * Drives Debouncer with a 300 ms delay on a fake clock. Each run replaces any pending action and
 * restarts the delay, and dispose or destruction drops whatever is still pending.
 */
#include "corvane/core/utils/debouncer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "tests/fakes/fake_clock.h"

namespace corvane {
namespace {

using std::chrono::milliseconds;

TEST(Debouncer, RunsOnlyTheLastActionAfterTheDelay) {
  auto clock = std::make_shared<foundation::FakeClock>();
  Debouncer debouncer(300, clock);
  std::vector<int> ran;
  debouncer.run([&] { ran.push_back(1); });
  clock->advance(milliseconds(100));
  debouncer.run([&] { ran.push_back(2); });
  clock->advance(milliseconds(100));
  debouncer.run([&] { ran.push_back(3); });
  // The delay counts from the last run, so 299 ms after the third run is still 1 ms short.
  clock->advance(milliseconds(299));
  EXPECT_TRUE(ran.empty());
  clock->advance(milliseconds(1));
  EXPECT_EQ(ran, std::vector<int>{3});
  // The action runs once; no timer repeats it.
  clock->advance(milliseconds(1000));
  EXPECT_EQ(ran, std::vector<int>{3});
}

TEST(Debouncer, DisposeAndDestructionCancelThePendingAction) {
  auto clock = std::make_shared<foundation::FakeClock>();
  int ran = 0;
  {
    Debouncer debouncer(300, clock);
    debouncer.run([&] { ++ran; });
    debouncer.dispose();
    clock->advance(milliseconds(300));
    EXPECT_EQ(ran, 0);
    // Whether this run after dispose is ignored or cancelled by the destructor, it never fires and
    // leaves no timer on the clock.
    debouncer.run([&] { ++ran; });
  }
  clock->advance(milliseconds(300));
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(clock->pendingTimers(), 0);
}

}  // namespace
}  // namespace corvane
