/*
 * Tests timers and delays on the fake and system clocks, and how detached coroutines report
 * errors. FakeClock runs due timers only inside advance, in due-time order, so each test can check
 * state between steps. The SystemClock tests use the real event loop and only check order, since
 * exact times vary. Global state is set and cleared within each test: the uncaught-error handler
 * and the log sink.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/async/clock.h"
#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/wait.h"

using namespace foundation;
using std::chrono::milliseconds;

// Timers are due at 10, 20 and 30 ms. The 20 ms one is cancelled and the 10 ms one arms another
// for 5 ms later.
TEST(FakeClock, FiresDueTimersInTimeOrderAndHonoursCancel) {
  FakeClock clock;
  const auto start = clock.now();
  std::vector<std::string> fired;
  clock.singleShot(milliseconds(30), [&] { fired.push_back("30"); });
  auto cancelled = clock.singleShot(milliseconds(20), [&] { fired.push_back("20"); });
  clock.singleShot(milliseconds(10), [&] {
    fired.push_back("10");
    // A timer armed while firing runs in the same advance when due.
    clock.singleShot(milliseconds(5), [&] { fired.push_back("15"); });
  });
  cancelled.cancel();
  // At 29 ms the 10 ms timer fires and arms one due at 15 ms, which fires in the same advance. The
  // 30 ms timer is not yet due.
  clock.advance(milliseconds(29));
  EXPECT_EQ(fired, (std::vector<std::string>{"10", "15"}));
  EXPECT_EQ(clock.now(), start.add(milliseconds(29)));
  // One more millisecond reaches 30 ms, so the last timer runs and none are left pending.
  clock.advance(milliseconds(1));
  EXPECT_EQ(fired, (std::vector<std::string>{"10", "15", "30"}));
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(FakeClock, PeriodicAndDelay) {
  FakeClock clock;
  int ticks = 0;
  // The periodic timer fires at 100, 200 and 300 ms. The delay resumes at 250 ms.
  auto handle = clock.periodic(milliseconds(100), [&] { ++ticks; });
  bool resumed = false;
  auto waiter = [](FakeClock& c, bool& resumed) -> QCoro::Task<void> {
    auto waiting = c.delay(milliseconds(250));
    co_await std::move(waiting);
    resumed = true;
  };
  detach(waiter(clock, resumed), "waiter");
  // At 249 ms two ticks have run and the delay is one millisecond short.
  clock.advance(milliseconds(249));
  EXPECT_FALSE(resumed);
  // Now at 350 ms: the delay has resumed and a third tick ran at 300 ms.
  clock.advance(milliseconds(101));
  EXPECT_TRUE(resumed);
  EXPECT_EQ(ticks, 3);
  handle.cancel();
  clock.advance(milliseconds(1000));
  EXPECT_EQ(ticks, 3);
}

// The coroutine yields once, so it fails on a later event-loop turn. By then detach has returned
// and the test is draining events.
TEST(Detach, LogsErrorsUnderTheCallersLoggerAndReportsThem) {
  CapturingLogSink logs;
  std::vector<std::string> reported;
  setUncaughtErrorHandler([&](std::exception_ptr e, const StackTrace&) {
    reported.push_back(foundation::errorText(e));
  });
  auto failing = []() -> QCoro::Task<int> {
    auto yielding = yieldToEventLoop();
    co_await std::move(yielding);
    throw std::runtime_error("disk full");
  };
  detach(failing(), "Saving state", "StateStore");
  // Runs the turn on which the coroutine throws, so both the error handler and the log sink have
  // seen it before the checks.
  flushEvents();
  // The handler captures test locals by reference, so it is cleared before they go out of scope.
  setUncaughtErrorHandler(nullptr);
  EXPECT_EQ(reported, (std::vector<std::string>{"disk full"}));
  // The log record is looked up by the description passed to detach and the logger name
  // "StateStore".
  auto lines = logs.matching("Saving state", std::string("StateStore"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].error, "disk full");
}

TEST(SystemClock, SingleShotsRunOnTheEventLoopInTimeOrderAndCancelsHold) {
  std::vector<std::string> fired;
  auto clock = systemClock();
  clock->singleShot(milliseconds(30), [&] { fired.push_back("30 ms"); });
  auto cancelled = clock->singleShot(milliseconds(5), [&] { fired.push_back("cancelled"); });
  TimerHandle cancelledByAnother =
      clock->singleShot(milliseconds(20), [&] { fired.push_back("cancelled by another"); });
  clock->singleShot(milliseconds(10), [&] {
    fired.push_back("10 ms");
    cancelledByAnother.cancel();
    // One started from a timer's function runs too, after it.
    clock->singleShot(milliseconds(0), [&] { fired.push_back("started by 10 ms"); });
  });
  clock->singleShot(milliseconds(0), [&] { fired.push_back("at once"); });
  cancelled.cancel();
  // Even the 0 ms timer waits for the event loop, so nothing has run while the test arms and
  // cancels.
  EXPECT_TRUE(fired.empty());  // not before the event loop runs
  const auto at = [&](const std::string& what) {
    return std::find(fired.begin(), fired.end(), what) - fired.begin();
  };
  // at gives fired.size() for a name that never ran, so ran is true only for names in the list.
  const auto ran = [&](const std::string& what) { return at(what) < long(fired.size()); };
  // The cancelled ones were due before the last.
  EXPECT_TRUE(test_support::waitUntil([&] { return ran("30 ms") && ran("started by 10 ms"); }));
  // Exactly four run: "at once", "10 ms", "started by 10 ms" and "30 ms". Both cancelled timers
  // are missing.
  EXPECT_EQ(fired.size(), 4u);
  EXPECT_EQ(at("at once"), 0);
  EXPECT_LT(at("10 ms"), at("30 ms"));
  EXPECT_LT(at("10 ms"), at("started by 10 ms"));
  EXPECT_FALSE(cancelled.isActive());
}

// A timer still pending at exit goes with the application object, and with it what its
// function holds; a cancel lets it go at once.
TEST(SystemClock, APendingTimerBelongsToTheApplication) {
  auto held = std::make_shared<int>(0);
  auto timer = systemClock()->singleShot(std::chrono::hours(1), [held] {});
  // The timer's function holds a copy of held, so two owners exist while the timer is pending.
  EXPECT_EQ(held.use_count(), 2);
  // Pending system timers sit under one direct child of the application object, named
  // "foundation.timers".
  const auto hosts = QCoreApplication::instance()->findChildren<QObject*>(
      QStringLiteral("foundation.timers"), Qt::FindDirectChildrenOnly);
  EXPECT_EQ(hosts.size(), 1);
  timer.cancel();
  // After cancel the function and its copy are released at once, not when the hour would have
  // passed.
  EXPECT_EQ(held.use_count(), 1);
}

// A delay whose clock goes first fails, so that what awaits it ends and its
// frames are freed instead of waiting for ever.
TEST(FakeClock, ADelayWhoseClockGoesFirstFails) {
  // The clock is shared so the test can drop every owner while the coroutine is still suspended on
  // its delay.
  auto clock = std::make_shared<FakeClock>();
  auto held = std::make_shared<int>(1);
  std::string outcome;
  auto waiter = [](std::shared_ptr<FakeClock> c, std::shared_ptr<int>,
                   std::string& outcome) -> QCoro::Task<void> {
    try {
      auto wait = c->delay(std::chrono::seconds(1));
      // Drops the coroutine's own reference before suspending. After the test's reset the clock
      // has no owner left.
      c.reset();
      co_await std::move(wait);
      outcome = "over";
    } catch (const ClockGone&) {
      outcome = "clock gone";
    }
  };
  detach(waiter(clock, held, outcome), "waiter");
  clock.reset();
  // The ClockGone failure is delivered on a later event-loop turn, not inside reset.
  EXPECT_EQ(outcome, "");
  flushEvents();
  EXPECT_EQ(outcome, "clock gone");
  // held's only other copy is a parameter of the coroutine frame, so a count of 1 shows the frame
  // was destroyed.
  EXPECT_EQ(held.use_count(), 1) << "the waiting frame was freed";
}

TEST(FakeClock, SleepKeepsTimersWaitingAndAJumpedWallClockNeverRunsBack) {
  FakeClock clock;
  const auto start = clock.now();
  std::vector<DateTime> firedAt;
  clock.singleShot(milliseconds(100), [&] { firedAt.push_back(clock.now()); });
  // sleep moves the wall clock by an hour but not the monotonic time that the 100 ms timer counts.
  clock.sleep(std::chrono::hours(1));
  EXPECT_EQ(clock.now(), start.add(std::chrono::hours(1)));
  clock.advance(milliseconds(99));
  EXPECT_TRUE(firedAt.empty()) << "a monotonic wait does not count the sleep";
  clock.advance(milliseconds(1));
  ASSERT_EQ(firedAt.size(), 1u);
  // The timer fires 100 ms of monotonic time after arming. The wall clock reads one hour plus 100
  // ms.
  EXPECT_EQ(firedAt[0], start.add(std::chrono::hours(1)).add(milliseconds(100)));

  // setNow leaves a timer overdue: it fires at the new time, not before it.
  clock.singleShot(milliseconds(100), [&] { firedAt.push_back(clock.now()); });
  const auto jumped = clock.now().add(std::chrono::hours(5));
  clock.setNow(jumped);
  // advance(0) runs timers that are already due without moving time. The timer armed before the
  // jump fires, and now() reads the jumped value.
  clock.advance(milliseconds(0));
  ASSERT_EQ(firedAt.size(), 2u);
  EXPECT_EQ(firedAt[1], jumped);
}
