#include <gtest/gtest.h>
#include <signal.h>

#include "foundation/async/event_loop.h"
#include "tarvolt/quit_signals.h"

TEST(QuitSignals, TermAndIntArriveOnTheEventLoopNotInTheHandler) {
  std::vector<int> seen;
  {
    tarvolt::QuitSignals signals([&](int s) { seen.push_back(s); });
    ASSERT_EQ(raise(SIGTERM), 0) << "the process lives on";
    EXPECT_TRUE(seen.empty()) << "nothing runs inside the handler";
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_TRUE(foundation::runUntil([&]() { return seen.size() == 2; }));
  }
  EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT}));
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "default handling is back";
}
