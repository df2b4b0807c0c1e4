#pragma once

#include <functional>

#include "foundation/async/event_loop.h"

namespace test_support {

// Generous, for a loaded two-core machine: a wait ends as soon as its
// condition holds, so only a failing test ever waits this long.
constexpr int kWaitMs = 60000;

// Runs the event loop until the condition holds or the time is up; whether it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
  return foundation::runUntil(condition, timeoutMs);
}

}  // namespace test_support
