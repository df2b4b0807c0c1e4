#pragma once

#include <functional>
#include <memory>

#include "foundation/async/event_loop.h"

namespace test_support {

// Generous, for a loaded two-core machine: a wait ends as soon as its
// condition holds, so only a failing test ever waits this long.
constexpr int kWaitMs = 60000;

// Runs the event loop until the condition holds or the time is up; whether it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
  return foundation::runUntil(condition, timeoutMs);
}

// Waits until what the event loop had queued at the call has run: a marker
// posted now runs after it. For a test that shows queued work changed nothing.
inline bool waitForQueued(int timeoutMs = kWaitMs) {
  auto ran = std::make_shared<bool>(false);
  foundation::post([ran]() { *ran = true; });
  return waitUntil([ran]() { return *ran; }, timeoutMs);
}

}  // namespace test_support
