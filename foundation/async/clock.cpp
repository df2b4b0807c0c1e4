#include "foundation/async/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <coroutine>
#include <memory>
#include <unordered_map>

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

namespace {

// The system clock's pending timers of one thread, as ids of one object's timers: a timer costs
// no object, connection or deferred deletion of its own (the debouncers of a capture start
// several).
class TimerHost : public QObject {
 public:
  explicit TimerHost(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("foundation.timers"));
  }
  ~TimerHost() override {
    // What the pending functions hold goes with them; killing the timers first keeps a
    // function that starts another from reaching this half-destroyed object.
    for (const auto& [id, fn] : pending_) killTimer(id);
    auto pending = std::move(pending_);
    pending_.clear();
  }
  int add(int ms, std::function<void()> fn) {
    const int id = startTimer(ms, Qt::PreciseTimer);
    if (id != 0) pending_.emplace(id, std::move(fn));
    return id;
  }
  void remove(int id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    killTimer(id);
    // Freed after the erase: its destructor may start or cancel timers.
    auto fn = std::move(it->second);
    pending_.erase(it);
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    const int id = event->timerId();
    killTimer(id);
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    auto fn = std::move(it->second);
    pending_.erase(it);
    fn();
  }

 private:
  std::unordered_map<int, std::function<void()>> pending_;
};

// Owned by the application object on its thread, so that a timer still pending at exit goes
// with it, and with it what its function holds; on any other thread, by the thread.
TimerHost* timerHost() {
  thread_local QPointer<TimerHost> host;
  thread_local std::unique_ptr<TimerHost> owned;
  if (!host) {
    QObject* app = QCoreApplication::instance();
    if (app != nullptr && app->thread() == QThread::currentThread()) {
      host = new TimerHost(app);
    } else {
      owned = std::make_unique<TimerHost>(nullptr);
      host = owned.get();
    }
  }
  return host;
}

}  // namespace

TimerHandle SystemClock::singleShot(Duration d, std::function<void()> fn) {
  auto state = std::make_shared<TimerHandle::State>();
  const auto ms = std::max<std::int64_t>(0, (d.count() + 999) / 1000);
  TimerHost* host = timerHost();
  // The host's entry owns the state: a dropped handle must not stop the timer.
  const int id = host->add(static_cast<int>(std::min<std::int64_t>(ms, INT32_MAX)),
                           [s = state, fn = std::move(fn)]() {
                             if (!s->active) return;
                             s->active = false;
                             s->stop = nullptr;
                             fn();
                           });
  state->stop = [host = QPointer<TimerHost>(host), id]() {
    if (host) host->remove(id);
  };
  return TimerHandle(state);
}

std::shared_ptr<Clock> systemClock() {
  static auto clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace foundation
