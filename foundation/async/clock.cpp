#include "foundation/async/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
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

// Wakes a delay when its timer fires. A timer dropped unfired (its clock went
// first) would leave the delay's coroutine, and every one awaiting it, waiting
// for ever: those are woken from the event loop instead, the delay failing.
class DelayWake {
 public:
  DelayWake(std::coroutine_handle<> waiting, bool& dropped)
      : waiting_(waiting), dropped_(dropped) {}
  DelayWake(const DelayWake&) = delete;
  DelayWake& operator=(const DelayWake&) = delete;
  ~DelayWake() {
    QCoreApplication* app = QCoreApplication::instance();
    // Once the application object is gone nothing runs any more.
    if (fired_ || app == nullptr) return;
    dropped_ = true;
    QMetaObject::invokeMethod(
        app, [waiting = waiting_] { waiting.resume(); }, Qt::QueuedConnection);
  }
  void fire() {
    fired_ = true;
    waiting_.resume();
  }

 private:
  std::coroutine_handle<> waiting_;
  bool& dropped_;
  bool fired_ = false;
};

struct DelayAwaiter {
  Clock& clock;
  Duration d;
  bool dropped = false;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    auto wake = std::make_shared<DelayWake>(h, dropped);
    clock.singleShot(d, [wake]() { wake->fire(); });
  }
  void await_resume() const {
    if (dropped) throw ClockGone();
  }
};

}  // namespace

ClockGone::ClockGone() : Exception("The clock went before the delay was over", Trace::none) {}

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
  // Owned by the application object, so that one still pending at exit goes
  // with it, and with it what its function holds.
  QObject* app = QCoreApplication::instance();
  auto* timer =
      new QTimer(app != nullptr && app->thread() == QThread::currentThread() ? app : nullptr);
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

}  // namespace foundation
