/*
 * Tests the two completion kinds that a coroutine awaits with co_await. PostedCompletion always
 * resumes its awaiter on a later event-loop turn of the test's thread. InlineCompletion resumes
 * inside complete on the completing thread, or does not suspend at all if already done. awaitInto
 * records the value or error, the resuming thread and a resumed flag into a Seen. The tests create
 * each task after any early completion and keep it alive until checked, because the task starts
 * running when awaitInto is called. The last test covers settleDetached, which drains posted
 * results once the loop is over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/async/completion.h"
#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"

using namespace foundation;

namespace {

// What the awaiting coroutine saw, and where it went on after co_await.
struct Seen {
  std::optional<std::string> value;
  std::optional<std::string> error;
  std::thread::id thread;
  // Atomic because, with InlineCompletion, a worker thread sets it while the test thread polls it.
  std::atomic<bool> resumed{false};
};

// Only std::runtime_error is caught, which is what every failing case here passes to fail.
template <typename Completion>
QCoro::Task<void> awaitInto(std::shared_ptr<Completion> done, Seen& seen) {
  try {
    seen.value = co_await *done;
  } catch (const std::runtime_error& e) {
    seen.error = e.what();
  }
  seen.thread = std::this_thread::get_id();
  seen.resumed = true;
}

TEST(PostedCompletion, ResumesOnTheUiThreadOnALaterTurnWhenCompletedFromAnotherThread) {
  auto done = std::make_shared<PostedCompletion<std::string>>();
  Seen seen;
  auto task = awaitInto(done, seen);
  std::thread worker([done]() mutable {
    EXPECT_TRUE(done->complete("value"));
    // Dropping the worker's pointer checks that the awaiting coroutine's own copy keeps the
    // completion alive.
    done.reset();  // the awaiting side keeps it alive
  });
  worker.join();
  EXPECT_FALSE(seen.resumed) << "resumed inside complete()";
  // runUntil turns the event loop until the condition holds or the 30000 limit passes. The posted
  // resumption can only arrive this way.
  ASSERT_TRUE(runUntil([&] { return seen.resumed.load(); }, 30000));
  EXPECT_EQ(seen.value, "value");
  EXPECT_EQ(seen.thread, std::this_thread::get_id());
}

TEST(PostedCompletion, CompleteBeforeCoAwaitStillResumesOnALaterTurn) {
  for (const bool fails : {false, true}) {
    auto done = std::make_shared<PostedCompletion<std::string>>();
    if (fails) {
      done->fail(std::make_exception_ptr(std::runtime_error("failed")));
    } else {
      done->complete("early");
    }
    Seen seen;
    auto task = awaitInto(done, seen);
    // Even when already completed or failed, the posted kind still suspends and resumes on a later
    // turn.
    EXPECT_FALSE(seen.resumed) << "went on inside co_await";
    flushEvents();
    ASSERT_TRUE(seen.resumed);
    EXPECT_EQ(seen.value, fails ? std::nullopt : std::optional<std::string>("early"));
    EXPECT_EQ(seen.error, fails ? std::optional<std::string>("failed") : std::nullopt);
  }
}

TEST(InlineCompletion, ResumesInsideCompleteOnTheCompletingThread) {
  auto done = std::make_shared<InlineCompletion<std::string>>();
  Seen seen;
  auto task = awaitInto(done, seen);
  std::thread::id completer;
  bool resumedBeforeReturn = false;
  std::thread worker([&, done]() mutable {
    completer = std::this_thread::get_id();
    done->complete("value");
    resumedBeforeReturn = seen.resumed;
    done.reset();
  });
  worker.join();
  // With the inline kind, the coroutine has already run to its end when complete returns on the
  // worker.
  EXPECT_TRUE(resumedBeforeReturn);
  EXPECT_EQ(seen.value, "value");
  EXPECT_EQ(seen.thread, completer);
}

TEST(InlineCompletion, CompleteBeforeCoAwaitGoesOnWithoutSuspending) {
  auto done = std::make_shared<InlineCompletion<std::string>>();
  done->complete("early");
  Seen seen;
  auto task = awaitInto(done, seen);
  // Already completed, so co_await did not suspend and the task ran to its end during awaitInto.
  EXPECT_TRUE(seen.resumed);
  EXPECT_EQ(seen.value, "early");
}

template <typename Completion>
class EitherCompletion : public testing::Test {};
using Kinds = testing::Types<PostedCompletion<std::string>, InlineCompletion<std::string>>;
TYPED_TEST_SUITE(EitherCompletion, Kinds);

TYPED_TEST(EitherCompletion, TheFirstOfCompleteAndFailCountsAndTheLaterOnesAreDropped) {
  auto done = std::make_shared<TypeParam>();
  Seen seen;
  auto task = awaitInto(done, seen);
  // fail and complete return true only for the first call. Later calls return false and are
  // ignored.
  EXPECT_TRUE(done->fail(std::make_exception_ptr(std::runtime_error("first"))));
  EXPECT_FALSE(done->complete("second"));
  EXPECT_FALSE(done->fail(std::make_exception_ptr(std::runtime_error("third"))));
  // Needed only for PostedCompletion. The inline kind has already resumed inside fail.
  flushEvents();
  ASSERT_TRUE(seen.resumed);
  EXPECT_EQ(seen.value, std::nullopt);
  EXPECT_EQ(seen.error, "first");
}

TYPED_TEST(EitherCompletion, ManyCompletedFromThreadsWhileBeingAwaitedAllResumeOnce) {
  // Completion races the awaiting side's suspension; each awaiter goes on
  // exactly once with its own value.
  constexpr int kCount = 64;
  std::vector<std::shared_ptr<TypeParam>> dones;
  std::vector<std::unique_ptr<Seen>> seen;
  std::vector<std::thread> workers;
  for (int i = 0; i < kCount; ++i) {
    dones.push_back(std::make_shared<TypeParam>());
    seen.push_back(std::make_unique<Seen>());
    // Workers start before the awaiters exist, so each complete may land before, during or after
    // its awaiter suspends.
    workers.emplace_back([done = dones.back(), i] { done->complete(std::to_string(i)); });
  }
  std::vector<QCoro::Task<void>> tasks;
  for (int i = 0; i < kCount; ++i) tasks.push_back(awaitInto(dones[i], *seen[i]));
  for (auto& worker : workers) worker.join();
  ASSERT_TRUE(runUntil(
      [&] {
        for (const auto& s : seen)
          if (!s->resumed) return false;
        return true;
      },
      30000));
  // Each awaiter got the string of its own index, so no completion resumed the wrong coroutine or
  // resumed one twice.
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(seen[i]->value, std::to_string(i));
}

TEST(PostedCompletion, AVoidOneResumesAfterComplete) {
  auto done = std::make_shared<PostedCompletion<void>>();
  bool resumed = false;
  auto waiting = [](std::shared_ptr<PostedCompletion<void>> d, bool& r) -> QCoro::Task<void> {
    co_await *d;
    r = true;
  };
  auto task = waiting(done, resumed);
  done->complete();
  // A void completion follows the same rule: no resumption until the event loop turns.
  EXPECT_FALSE(resumed);
  flushEvents();
  EXPECT_TRUE(resumed);
}

}  // namespace

// At the end of the process the event loop has ended with results still on
// their way from worker threads: what is queued runs until every detached task
// has ended, and a task that cannot end costs only the limit.
TEST(SettleDetached, RunsWhatWorkersPostUntilEveryDetachedTaskHasEnded) {
  // detachedRunning counts detached tasks that have not ended. Starting at zero keeps earlier
  // tests from skewing the counts.
  ASSERT_EQ(detachedRunning(), 0);
  auto first = std::make_shared<PostedCompletion<std::string>>();
  auto second = std::make_shared<PostedCompletion<std::string>>();
  Seen seen;
  detach(
      [](auto first, auto second, Seen& seen) -> QCoro::Task<void> {
        auto a = awaitInto(first, seen);
        co_await std::move(a);
        auto b = awaitInto(second, seen);
        co_await std::move(b);
      }(first, second, seen),
      "Settling");
  EXPECT_EQ(detachedRunning(), 1);
  std::thread worker([first, second] {
    first->complete("one");
    second->complete("two");
  });
  // settleDetached keeps running posted events, including both results from the worker, until the
  // count drops to zero.
  EXPECT_TRUE(settleDetached(std::chrono::seconds(60)));
  worker.join();
  // The second await overwrote the value from the first, so "two" shows both resumptions ran.
  EXPECT_EQ(seen.value, "two");
  EXPECT_EQ(detachedRunning(), 0);

  auto never = std::make_shared<PostedCompletion<std::string>>();
  Seen waiting;
  detach(awaitInto(never, waiting), "Waiting");
  // With a 20 ms limit and nothing to complete it, settling gives up and returns false, leaving
  // the task counted.
  EXPECT_FALSE(settleDetached(std::chrono::milliseconds(20)));
  EXPECT_EQ(detachedRunning(), 1);
  // Once completed, the stuck task can be settled, which also brings the count back to zero for
  // later tests.
  never->complete("late");
  EXPECT_TRUE(settleDetached(std::chrono::seconds(60)));
}
