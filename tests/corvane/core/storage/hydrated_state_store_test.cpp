/*
 * Tests HydratedCubit persistence through StateStore. The fixture installs an ErrorRecorder as the
 * bloc observer, and `useStore` opens a store on a temporary directory and installs it as the
 * hydrated storage. TearDown clears both globals so no test sees another's store or observer. The
 * tests check that a cubit restores the state written under its name, that an unreadable snapshot
 * is reported and replaced with the initial state, and that a write the store refuses is reported
 * while the stored snapshot stays as it was.
 */
#include <gtest/gtest.h>

#include "corvane/core/storage/state_store.h"
#include "foundation/bloc/hydrated_cubit.h"
#include "tests/corvane/core/storage/state_store_test_support.h"
#include "tests/support/temp_dir.h"

namespace corvane {
namespace {

using foundation::Json;
using foundation::runUntilDone;
using namespace corvane::test;

struct Sidebar {
  bool expanded = true;
  std::string note;
  bool operator==(const Sidebar&) const = default;
};

class SidebarCubit : public foundation::HydratedCubit<Sidebar> {
 public:
  // `hydrate` runs in the constructor, so the state is restored as soon as the cubit exists.
  SidebarCubit() : HydratedCubit("SidebarCubit", Sidebar{}) { hydrate(); }
  void set(Sidebar s) { emit(std::move(s)); }

 protected:
  std::optional<Sidebar> fromJson(const Json& j) override {
    // `expanded` is required: `at` throws when it is missing or the value is not an object. `note`
    // falls back to "".
    return Sidebar{j.at("expanded").get<bool>(), j.value("note", "")};
  }
  std::optional<Json> toJson(const Sidebar& s) override {
    return Json{{"expanded", s.expanded}, {"note", s.note}};
  }
};

struct ErrorRecorder : foundation::BlocObserver {
  std::vector<std::string> errors;
  void onError(foundation::BlocBase& b, std::exception_ptr e,
               const foundation::StackTrace&) override {
    // Records the holder's type name with the error text, so tests can count errors and search
    // their text.
    errors.push_back(b.typeName() + ": " + foundation::errorText(e));
  }
};

class HydratedStateStore : public ::testing::Test {
 protected:
  void SetUp() override { foundation::setBlocObserver(observer); }
  void TearDown() override {
    // Both are global; resetting them keeps the store and observer from outliving this test.
    foundation::setHydratedStorage(nullptr);
    foundation::setBlocObserver(nullptr);
  }
  std::shared_ptr<StateStore> useStore() {
    auto store = openStore(dir.path());
    foundation::setHydratedStorage(store);
    return store;
  }
  // Waits for the store's background writes, then flushes events so observer callbacks have run
  // before the test asserts.
  void settle() {
    StateStore::waitForPendingWork();
    foundation::flushEvents();
  }

  test_support::TempDir dir;
  std::shared_ptr<ErrorRecorder> observer = std::make_shared<ErrorRecorder>();
};

TEST_F(HydratedStateStore, HolderRestoresFromTheFileUnderItsClassName) {
  auto store = useStore();
  {
    SidebarCubit cubit;
    EXPECT_EQ(cubit.state(), Sidebar{});
    cubit.set({false, "narrow"});
    // Settled inside the scope so the write finishes before the cubit is destroyed and the store
    // is closed.
    settle();
  }
  closeStore(store);

  const auto frames = framesOf(readBytes(boxPath(dir.path())));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().key, BoxKey::text("SidebarCubit"));

  auto reopened = useStore();
  SidebarCubit restored;
  EXPECT_EQ(restored.state(), (Sidebar{false, "narrow"}));
  EXPECT_TRUE(observer->errors.empty());
  closeStore(reopened);
}

TEST_F(HydratedStateStore, UnusableSnapshotGoesToTheErrorPathAndIsOverwritten) {
  auto store = useStore();
  // An array has no "expanded" field, so `fromJson` throws while hydrating.
  runUntilDone(store->write("SidebarCubit", Json::array({1})));
  SidebarCubit cubit;
  settle();
  EXPECT_EQ(cubit.state(), Sidebar{});
  ASSERT_EQ(observer->errors.size(), 1u);
  // The bad snapshot was replaced with the default state.
  EXPECT_EQ(store->read("SidebarCubit"), (Json{{"expanded", true}, {"note", ""}}));
  closeStore(store);
}

TEST_F(HydratedStateStore, FailedWriteReachesTheErrorPathAndKeepsTheLastGoodSnapshot) {
  auto store = useStore();
  SidebarCubit cubit;
  settle();
  cubit.set({false, "bad \xFF text"});  // not UTF-8: the store refuses it
  settle();
  EXPECT_EQ(cubit.state().note, "bad \xFF text");
  ASSERT_EQ(observer->errors.size(), 1u);
  EXPECT_NE(observer->errors[0].find("UTF-8"), std::string::npos);
  // The stored snapshot is still the default written when the cubit was created, although the
  // in-memory state has changed.
  EXPECT_EQ(store->read("SidebarCubit"), (Json{{"expanded", true}, {"note", ""}}));
  closeStore(store);
}

}  // namespace
}  // namespace corvane
