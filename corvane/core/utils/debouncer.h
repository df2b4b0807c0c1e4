#pragma once

#include <functional>
#include <memory>

#include "foundation/async/clock.h"

namespace corvane {

// Runs only the last of a burst of actions, once the delay has passed without
// a newer one.
class Debouncer {
 public:
  explicit Debouncer(int delayMs,
                     std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  // A pending action usually refers to the owner, so it must not outlive us.
  ~Debouncer();
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  // Cancels the pending action and schedules this one.
  void run(std::function<void()> action);
  // Cancels the pending action, if any.
  void dispose();

  int delayMs() const { return delayMs_; }

 private:
  int delayMs_;
  std::shared_ptr<foundation::Clock> clock_;
  foundation::TimerHandle timer_;
};

}  // namespace corvane
