#pragma once

#include <cstdint>
#include <vector>

#include "foundation/async/clock.h"

namespace foundation {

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
