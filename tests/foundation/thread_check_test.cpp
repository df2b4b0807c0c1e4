/*
 * Checks the thread guards. onUiThread holds on the test's own thread and not on a spawned one,
 * and assertOnThread passes on the owning thread. In debug builds a call from another thread
 * aborts with a message naming the caller, including an emit through a Cubit.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/async/thread_check.h"
#include "foundation/bloc/cubit.h"

using namespace foundation;

namespace {

// Runs fn on a new thread and joins it, so the abort happens within the death-test statement.
void onOtherThread(void (*fn)()) { std::thread(fn).join(); }

TEST(ThreadCheck, TheUiThreadAndAThreadsOwnerPass) {
  EXPECT_TRUE(onUiThread());
  assertOnUiThread("test");
  assertOnThread(std::this_thread::get_id(), "test");
  bool elsewhere = true;
  std::thread([&] { elsewhere = onUiThread(); }).join();
  EXPECT_FALSE(elsewhere);
}

#ifndef NDEBUG
class CounterCubit : public Cubit<int> {
 public:
  CounterCubit() : Cubit("CounterCubit", 0) {}
  void set(int v) { emit(v); }
};

TEST(ThreadCheckDeathTest, ACallOffItsThreadAbortsNamingThePlace) {
  // The threadsafe style re-executes the test binary for each death check instead of forking a
  // process that has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(onOtherThread([] { assertOnUiThread("Example::method"); }),
               "Example::method called off the UI thread");
  // The lambdas convert to plain function pointers and so capture nothing; owner and cubit are
  // static so they stay reachable from them.
  static std::thread::id owner;
  owner = std::this_thread::get_id();
  EXPECT_DEATH(onOtherThread([] { assertOnThread(owner, "Worker::job"); }),
               "Worker::job called off the owning thread");
  // An entry point that checks: a state holder emitting from a worker.
  static CounterCubit* cubit = nullptr;
  CounterCubit holder;
  cubit = &holder;
  EXPECT_DEATH(onOtherThread([] { cubit->set(1); }), "Cubit::emit called off the UI thread");
  // Back on the UI thread the same emit succeeds, so only the caller's thread decided the abort.
  cubit->set(2);
  EXPECT_EQ(holder.state(), 2);
}
#endif

}  // namespace
