/*
 * Tests the onboarding cubit's shortcut-tip schedule across simulated launches that share one
 * in-memory hydrated storage. Each launch() ends the previous launch, makes a cubit with a fresh
 * fake clock, attaches a listener that counts tips and marks them seen, then boots. The tests
 * check that the first launch shows the tip at once, that a later launch gives a single reminder
 * at 300 s, and that using the shortcut stops all reminders. A last test checks which stored
 * values restore.
 */
#include <gtest/gtest.h>

#include "corvane/features/onboarding/presentation/onboarding_cubit.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/fake_clock.h"

using namespace corvane;
using foundation::Json;
using foundation::runUntilDone;
using std::chrono::seconds;

namespace {

// Launches share one state store, as successive runs of the program do.
class OnboardingLaunchesTest : public ::testing::Test {
 protected:
  // The storage is installed before any cubit exists, so hydration reads and writes it.
  void SetUp() override { foundation::setHydratedStorage(storage); }
  void TearDown() override {
    // The last launch is ended before the storage is removed, so the writes made while closing
    // still land in it.
    endLaunch();
    foundation::setHydratedStorage(nullptr);
  }

  // A new launch: the holder is made, the tip listener attaches, then boot runs.
  OnboardingCubit& launch() {
    endLaunch();
    // A fresh clock per launch means pendingTimers() counts only this launch's timers.
    clock = std::make_shared<foundation::FakeClock>();
    cubit = std::make_unique<OnboardingCubit>(clock);
    tipsShown = 0;
    // The listener is attached before boot, so a tip raised during boot is seen.
    sub = cubit->stream().listen([this](const OnboardingState& s) {
      // What the side effects do: show the toast, then report it seen.
      if (s.showToggleWindowShortcutTip) {
        ++tipsShown;
        // Marking the tip seen clears the flag, so each raised tip is counted once.
        cubit->markToggleWindowShortcutTipSeen();
      }
    });
    cubit->boot();
    foundation::flushEvents();
    return *cubit;
  }
  void endLaunch() {
    // The subscription is cancelled first, so states emitted while closing are not counted.
    sub.cancel();
    if (cubit) cubit->close();
    cubit.reset();
    foundation::flushEvents();
  }
  Json persisted() const { return *storage->read("OnboardingCubit"); }

  std::shared_ptr<foundation::InMemoryHydratedStorage> storage =
      std::make_shared<foundation::InMemoryHydratedStorage>();
  std::shared_ptr<foundation::FakeClock> clock;
  std::unique_ptr<OnboardingCubit> cubit;
  foundation::Subscription sub;
  int tipsShown = 0;
};

}  // namespace

TEST_F(OnboardingLaunchesTest, AtOnceFirstThenOneReminderThenNever) {
  launch();
  EXPECT_EQ(tipsShown, 1) << "the first launch shows the tip at once";
  EXPECT_EQ(persisted(), (Json{{"hasSeenToggleWindowShortcutTip", true},
                               {"hasUsedToggleWindowShortcut", false},
                               {"toggleWindowShortcutReminderCount", 0}}));
  EXPECT_EQ(clock->pendingTimers(), 0) << "no reminder in the first launch";

  launch();
  EXPECT_EQ(tipsShown, 0);
  // At 299 s there is still no reminder; the 300th second brings it.
  clock->advance(seconds(299));
  EXPECT_EQ(tipsShown, 0);
  clock->advance(seconds(1));
  EXPECT_EQ(tipsShown, 1) << "the reminder, 300 s into a later launch";
  EXPECT_EQ(persisted()["toggleWindowShortcutReminderCount"], 1);
  EXPECT_FALSE(cubit->state().showToggleWindowShortcutTip);

  launch();
  clock->advance(seconds(3600));
  EXPECT_EQ(tipsShown, 0) << "nothing after the one reminder";
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(OnboardingLaunchesTest, APressOfTheShortcutCancelsThePendingReminderForGood) {
  launch();
  launch();
  clock->advance(seconds(120));
  // Using the shortcut at 120 s, before the reminder is due, cancels it, and the reminder count
  // stays 0.
  cubit->onToggleWindowShortcutUsed();
  foundation::flushEvents();
  clock->advance(seconds(600));
  EXPECT_EQ(tipsShown, 0);
  EXPECT_EQ(persisted()["hasUsedToggleWindowShortcut"], true);
  EXPECT_EQ(persisted()["toggleWindowShortcutReminderCount"], 0);

  launch();
  clock->advance(seconds(600));
  EXPECT_EQ(tipsShown, 0) << "the shortcut has been used: never again";
}

TEST_F(OnboardingLaunchesTest, RestoresLenientlyButNotAWrongKind) {
  struct Case {
    Json stored;
    OnboardingState expected;
  };
  // A null flag is read leniently while the other stored fields keep their values. A string where
  // a flag belongs, or a fractional count, yields the default state.
  const Case cases[] = {
      {Json{{"hasSeenToggleWindowShortcutTip", true},
            {"hasUsedToggleWindowShortcut", nullptr},
            {"toggleWindowShortcutReminderCount", 1}},
       {true, false, 1, false}},
      {Json::object(), {}},
      {Json{{"hasSeenToggleWindowShortcutTip", "yes"}, {"toggleWindowShortcutReminderCount", 1}},
       {}},
      {Json{{"hasSeenToggleWindowShortcutTip", true}, {"toggleWindowShortcutReminderCount", 1.5}},
       {}},
  };
  for (const Case& c : cases) {
    runUntilDone(storage->write("OnboardingCubit", c.stored));
    OnboardingCubit restored(std::make_shared<foundation::FakeClock>());
    EXPECT_EQ(restored.state(), c.expected) << c.stored.dump();
    restored.close();
  }
}
