#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "foundation/errors/exception.h"
#include "foundation/time/date_time.h"

namespace foundation {

// A pending one-shot timer; cancel() stops it from firing. Copies share the timer.
class TimerHandle {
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
class Clock {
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
class ClockGone : public Exception {
 public:
  ClockGone();
};

// The real clock: system time and QTimer.
class SystemClock : public Clock {
 public:
  DateTime now() const override;
  TimerHandle singleShot(Duration d, std::function<void()> fn) override;
};

// The process-wide real clock.
std::shared_ptr<Clock> systemClock();

// A clock that moves only when told: advance() fires the due timers in time
// order, letting the event loop run after each, so queued stream events and
// resumed tasks settle before the next timer.
class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = DateTime::utc(2025, 1, 1, 12));

  DateTime now() const override { return now_; }
  TimerHandle singleShot(Duration d, std::function<void()> fn) override;

  void advance(Duration d);
  void setNow(DateTime t) { now_ = t.toUtc(); }
  // The machine sleeps for d: the wall clock moves on while pending timers
  // keep the time they had left, as monotonic timers do. Nothing fires.
  void sleep(Duration d);
  // Timers not yet fired nor cancelled.
  int pendingTimers() const;

 private:
  struct Entry {
    std::int64_t dueUs;
    std::uint64_t seq;
    std::function<void()> fn;
    std::shared_ptr<TimerHandle::State> state;
  };
  DateTime now_;
  std::uint64_t nextSeq_ = 0;
  std::vector<Entry> timers_;
};

}  // namespace foundation
