#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "foundation/async/event_loop.h"
#include "tarvolt/quit_signals.h"
#include "tests/support/wait.h"

using namespace std::chrono_literals;
using tarvolt::QuitSignals;

TEST(QuitSignals, TermAndIntArriveOnTheEventLoopNotInTheHandler) {
  std::vector<int> seen;
  {
    // This process goes on after the signals: no watchdog may end it.
    QuitSignals signals([&](int s) { seen.push_back(s); }, {1h, 1h});
    ASSERT_EQ(raise(SIGTERM), 0) << "the process lives on";
    EXPECT_TRUE(seen.empty()) << "nothing runs inside the handler";
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_TRUE(test_support::waitUntil([&]() { return seen.size() == 2; }));
  }
  EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT}));
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "default handling is back";
}

// Before the event loop runs, a wait asks: the signal is taken there, once.
TEST(QuitSignals, AWaitBeforeTheEventLoopTakesTheSignalItself) {
  std::vector<int> seen;
  QuitSignals signals([&](int s) { seen.push_back(s); }, {1h, 1h});
  EXPECT_FALSE(signals.arrived());
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(signals.arrived());
  EXPECT_TRUE(signals.arrived()) << "it stays arrived";
  foundation::flushEvents();
  EXPECT_EQ(seen, std::vector<int>{SIGTERM}) << "the event loop does not take it again";
}

namespace {
// Holds the thread as a call that does not return would, until the process
// is ended (or, should nothing end it, the deadline passes).
[[noreturn]] void heldUntilEnded() {
  std::this_thread::sleep_for(60s);
  _exit(0);
}
}  // namespace

// A UI thread held up where the event loop cannot run (as inside the
// toolkit's first call to the session bus), and a quit that never ends: in
// both the signal still ends the process.
TEST(QuitSignalsDeathTest, TheSignalEndsAProcessThatCannotQuit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QuitSignals signals([](int) {}, {200ms, 1h});
        raise(SIGTERM);
        heldUntilEnded();  // the event loop never runs
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(
      {
        bool taken = false;
        QuitSignals signals([&](int) { taken = true; }, {1h, 300ms});
        raise(SIGTERM);
        if (!test_support::waitUntil([&]() { return taken; }, 30000)) _exit(3);
        heldUntilEnded();  // taken, but the quit does not end the process
      },
      testing::KilledBySignal(SIGTERM), "");
}
