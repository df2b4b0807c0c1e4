/*
 * Checks that when toJson throws, HydratedCubit still emits the state and reports the error to the
 * BlocObserver. Storage then keeps its last good value until a later state can be saved. Storage
 * and observer are process-wide, so the test sets both and clears them at the end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/async/event_loop.h"
#include "foundation/bloc/hydrated_cubit.h"

using namespace foundation;

namespace {

struct ErrorCounter : BlocObserver {
  int errors = 0;
  void onError(BlocBase&, std::exception_ptr, const StackTrace&) override { ++errors; }
};

// Refuses to turn odd states into JSON.
class PickyCubit : public HydratedCubit<int> {
 public:
  // hydrate loads any stored state. With empty storage the cubit keeps 0, which the storage holds
  // by the first check.
  PickyCubit() : HydratedCubit("PickyCubit", 0) { hydrate(); }
  void set(int v) { emit(v); }

 protected:
  std::optional<int> fromJson(const Json& j) override { return j.at("v").get<int>(); }
  std::optional<Json> toJson(const int& v) override {
    // Odd states fail to serialize, so only even ones reach storage.
    if (v % 2 != 0) throw std::runtime_error("odd");
    return Json{{"v", v}};
  }
};

TEST(HydratedCubit, AStateThatCannotBeSavedStillTakesEffect) {
  auto storage = std::make_shared<InMemoryHydratedStorage>();
  setHydratedStorage(storage);
  auto observer = std::make_shared<ErrorCounter>();
  setBlocObserver(observer);
  {
    PickyCubit cubit;
    // emit does not throw: the state becomes 3 and the observer's error count goes to 1.
    EXPECT_NO_THROW(cubit.set(3));
    EXPECT_EQ(cubit.state(), 3);
    EXPECT_EQ(observer->errors, 1);
    // Writes land on a later event-loop turn, so events are flushed before reading storage.
    flushEvents();
    EXPECT_EQ(*storage->read("PickyCubit"), (Json{{"v", 0}}));  // nothing written for 3
    cubit.set(4);
    flushEvents();
    EXPECT_EQ(*storage->read("PickyCubit"), (Json{{"v", 4}}));
  }
  setBlocObserver(nullptr);
  setHydratedStorage(nullptr);
}

}  // namespace
