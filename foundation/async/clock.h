#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "foundation/errors/exception.h"
#include "foundation/export.h"
#include "foundation/time/date_time.h"

namespace foundation {

// A pending one-shot timer; cancel() stops it from firing. Copies share the timer.
class TARVOLT_ENGINE_EXPORT TimerHandle {
 public:
  struct State {
    bool active = true;
    std::function<void()> stop;  // releases the backing timer, if any
  };

  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void cancel();
  bool isActive() const { return state_ && state_->active; }

 private:
  std::shared_ptr<State> state_;
};

// Time and timers, injectable so tests can drive them with FakeClock. UI thread only.
class TARVOLT_ENGINE_EXPORT Clock {
 public:
  virtual ~Clock() = default;

  // The current time, in UTC.
  virtual DateTime now() const = 0;
  // Runs fn once, on the event loop, after d (at once-as-possible for d <= 0).
  virtual TimerHandle singleShot(Duration d, std::function<void()> fn) = 0;

  // Runs fn every d until the returned handle is cancelled.
  TimerHandle periodic(Duration d, std::function<void()> fn);
  // Completes after d; fails with ClockGone if the clock is destroyed first.
  QCoro::Task<void> delay(Duration d);
};

// A delay's clock was destroyed before the delay was over: the work waiting
// on it ends instead of waiting for ever.
class TARVOLT_ENGINE_EXPORT ClockGone : public Exception {
 public:
  ClockGone();
};

// The real clock: system time and QTimer.
class TARVOLT_ENGINE_EXPORT SystemClock : public Clock {
 public:
  DateTime now() const override;
  TimerHandle singleShot(Duration d, std::function<void()> fn) override;
};

// The process-wide real clock.
TARVOLT_ENGINE_EXPORT std::shared_ptr<Clock> systemClock();

}  // namespace foundation
