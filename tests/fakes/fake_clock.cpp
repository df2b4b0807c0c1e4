/*
 * Drives timers by hand. singleShot queues an entry with its due time in microseconds, a sequence
 * number, and a state shared with the returned handle so the handle can cancel it. advance fires
 * due entries one at a time, by due time and then by sequence, flushing the event loop before and
 * after each, and finally sets now to the target. sleep moves now forward and shifts every pending
 * due time by the same amount.
 */
#include "tests/fakes/fake_clock.h"

#include <algorithm>

#include "foundation/async/event_loop.h"

namespace foundation {

FakeClock::FakeClock(DateTime start) : now_(start.toUtc()) {}

TimerHandle FakeClock::singleShot(Duration d, std::function<void()> fn) {
  auto state = std::make_shared<TimerHandle::State>();
  // A negative duration clamps to zero, so the timer is due at now rather than in the past.
  const std::int64_t due = now_.microsecondsSinceEpoch() + std::max<std::int64_t>(0, d.count());
  timers_.push_back(Entry{due, nextSeq_++, std::move(fn), state});
  return TimerHandle(state);
}

void FakeClock::advance(Duration d) {
  const std::int64_t target = now_.microsecondsSinceEpoch() + d.count();
  flushEvents();
  while (true) {
    // Cancelled entries are dropped on every pass, since a callback that just fired may have
    // cancelled others.
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const Entry& e) { return !e.state->active; }),
                  timers_.end());
    // The search is repeated on each pass so that timers added by callbacks also fire within this
    // advance. For example, during advance(10s) a timer at 3s that schedules 2s more fires again
    // at 5s.
    auto next =
        std::min_element(timers_.begin(), timers_.end(), [](const Entry& a, const Entry& b) {
          return a.dueUs != b.dueUs ? a.dueUs < b.dueUs : a.seq < b.seq;
        });
    if (next == timers_.end() || next->dueUs > target) break;
    // The entry is moved out and erased before fn runs, so a singleShot inside fn cannot
    // invalidate it.
    Entry entry = std::move(*next);
    timers_.erase(next);
    // A timer left overdue by setNow() fires now: time never runs backwards.
    now_ = DateTime::fromMicrosecondsSinceEpoch(
        std::max(entry.dueUs, now_.microsecondsSinceEpoch()), true);
    // The entry is inactive before its callback runs, so pendingTimers no longer counts it.
    entry.state->active = false;
    entry.fn();
    flushEvents();
  }
  now_ = DateTime::fromMicrosecondsSinceEpoch(target, true);
}

void FakeClock::sleep(Duration d) {
  now_ = now_.add(d);
  for (auto& e : timers_) e.dueUs += d.count();
}

int FakeClock::pendingTimers() const {
  return static_cast<int>(std::count_if(timers_.begin(), timers_.end(),
                                        [](const Entry& e) { return e.state->active; }));
}

}  // namespace foundation
