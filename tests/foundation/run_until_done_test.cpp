/*
 * Checks that runUntilDone drives a task to its end and returns its value. The task's exception is
 * rethrown, whether it is thrown after a yield or before the first suspension.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/async/event_loop.h"

using namespace foundation;

namespace {

QCoro::Task<int> failLater() {
  auto yielding = yieldToEventLoop();
  co_await std::move(yielding);
  throw std::runtime_error("late");
}

// Throws before any co_await, so the error is stored in the task when it is created.
QCoro::Task<void> failAtOnce() {
  throw std::runtime_error("early");
  co_return;
}

QCoro::Task<int> answerLater() {
  auto yielding = yieldToEventLoop();
  co_await std::move(yielding);
  co_return 42;
}

TEST(RunUntilDone, ReturnsTheResultOrRethrowsTheError) {
  EXPECT_EQ(runUntilDone(answerLater()), 42);
  EXPECT_THROW(runUntilDone(failLater()), std::runtime_error);
  EXPECT_THROW(runUntilDone(failAtOnce()), std::runtime_error);
}

}  // namespace
