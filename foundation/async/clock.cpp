#include "foundation/async/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <coroutine>

#include "foundation/async/event_loop.h"

namespace foundation {

void TimerHandle::cancel() {
  if (!state_ || !state_->active) return;
  state_->active = false;
  if (state_->stop) {
    auto stop = std::move(state_->stop);
    state_->stop = nullptr;
    stop();
  }
}

namespace {

struct PeriodicState {
  std::shared_ptr<TimerHandle::State> outer;
  TimerHandle current;
};

void armPeriodic(Clock& clock, Duration d, std::function<void()> fn,
                 std::shared_ptr<PeriodicState> ps) {
  ps->current = clock.singleShot(d, [&clock, d, fn, ps]() {
    if (!ps->outer->active) return;
    armPeriodic(clock, d, fn, ps);
    fn();
  });
}

struct DelayAwaiter {
  Clock& clock;
  Duration d;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    clock.singleShot(d, [h]() { h.resume(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace

TimerHandle Clock::periodic(Duration d, std::function<void()> fn) {
  auto ps = std::make_shared<PeriodicState>();
  ps->outer = std::make_shared<TimerHandle::State>();
  std::weak_ptr<PeriodicState> weak = ps;
  ps->outer->stop = [weak]() {
    if (auto p = weak.lock()) p->current.cancel();
  };
  armPeriodic(*this, d, std::move(fn), ps);
  return TimerHandle(ps->outer);
}

QCoro::Task<void> Clock::delay(Duration d) {
  DelayAwaiter awaiter{*this, d};
  co_await awaiter;
}

DateTime SystemClock::now() const { return DateTime::nowUtc(); }

TimerHandle SystemClock::singleShot(Duration d, std::function<void()> fn) {
  auto state = std::make_shared<TimerHandle::State>();
  const auto ms = std::max<std::int64_t>(0, (d.count() + 999) / 1000);
  auto* timer = new QTimer();
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QPointer<QTimer> guard(timer);
  state->stop = [guard]() {
    if (guard) {
      guard->stop();
      guard->deleteLater();
    }
  };
  // The timer owns the state: a dropped handle must not stop the timer.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, s = state, fn = std::move(fn)]() {
    timer->deleteLater();
    if (!s->active) return;
    s->active = false;
    s->stop = nullptr;
    fn();
  });
  timer->start(static_cast<int>(std::min<std::int64_t>(ms, INT32_MAX)));
  return TimerHandle(state);
}

std::shared_ptr<Clock> systemClock() {
  static auto clock = std::make_shared<SystemClock>();
  return clock;
}

FakeClock::FakeClock(DateTime start) : now_(start.toUtc()) {}

TimerHandle FakeClock::singleShot(Duration d, std::function<void()> fn) {
  auto state = std::make_shared<TimerHandle::State>();
  const std::int64_t due = now_.microsecondsSinceEpoch() + std::max<std::int64_t>(0, d.count());
  timers_.push_back(Entry{due, nextSeq_++, std::move(fn), state});
  return TimerHandle(state);
}

void FakeClock::advance(Duration d) {
  const std::int64_t target = now_.microsecondsSinceEpoch() + d.count();
  flushEvents();
  while (true) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const Entry& e) { return !e.state->active; }),
                  timers_.end());
    auto next = std::min_element(timers_.begin(), timers_.end(), [](const Entry& a, const Entry& b) {
      return a.dueUs != b.dueUs ? a.dueUs < b.dueUs : a.seq < b.seq;
    });
    if (next == timers_.end() || next->dueUs > target) break;
    Entry entry = std::move(*next);
    timers_.erase(next);
    // A timer left overdue by setNow() fires now: time never runs backwards.
    now_ = DateTime::fromMicrosecondsSinceEpoch(
        std::max(entry.dueUs, now_.microsecondsSinceEpoch()), true);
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
