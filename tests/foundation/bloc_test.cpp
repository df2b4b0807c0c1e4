/*
 * Tests for Cubit and HydratedCubit: emits that skip equal states except the first, errors from
 * emitting after close or from addError reaching the global observer, and restoring and saving
 * state through the global storage. ObserverScope and StorageScope install the shared observer and
 * storage for one test and reset them to null afterwards. Each scope is declared before the cubit
 * it concerns, so the observer sees its creation and the storage exists when hydration runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/async/event_loop.h"
#include "foundation/bloc/cubit.h"
#include "foundation/bloc/hydrated_cubit.h"

using namespace foundation;

namespace {

class CounterCubit : public Cubit<int> {
 public:
  CounterCubit() : Cubit("CounterCubit", 0) {}
  void set(int v) { emit(v); }
};

struct RecordingObserver : BlocObserver {
  std::vector<std::string> errors;
  std::vector<std::string> events;
  void onCreate(BlocBase& b) override { events.push_back("create " + b.typeName()); }
  void onClose(BlocBase& b) override { events.push_back("close " + b.typeName()); }
  void onError(BlocBase& b, std::exception_ptr e, const StackTrace&) override {
    errors.push_back(b.typeName() + ": " + errorText(e));
  }
};

class ObserverScope {
 public:
  ObserverScope() : observer(std::make_shared<RecordingObserver>()) { setBlocObserver(observer); }
  ~ObserverScope() { setBlocObserver(nullptr); }
  std::shared_ptr<RecordingObserver> observer;
};

struct Prefs {
  bool dark = false;
  int count = 0;
  bool operator==(const Prefs&) const = default;
};

class PrefsCubit : public HydratedCubit<Prefs> {
 public:
  // hydrate runs in the constructor, so storage must already be installed; the snapshot is read
  // under the cubit's name, "PrefsCubit".
  PrefsCubit() : HydratedCubit("PrefsCubit", Prefs{}) { hydrate(); }
  void set(Prefs p) { emit(p); }

 protected:
  std::optional<Prefs> fromJson(const Json& j) override {
    // at() and get() throw on a missing key or a wrong type, which is how the "reader fails" case
    // reaches the error path.
    return Prefs{j.at("dark").get<bool>(), j.at("count").get<int>()};
  }
  std::optional<Json> toJson(const Prefs& p) override {
    return Json{{"dark", p.dark}, {"count", p.count}};
  }
};

class StorageScope {
 public:
  StorageScope() : storage(std::make_shared<InMemoryHydratedStorage>()) {
    setHydratedStorage(storage);
  }
  ~StorageScope() { setHydratedStorage(nullptr); }
  std::shared_ptr<InMemoryHydratedStorage> storage;
};

}  // namespace

TEST(Cubit, SkipsEqualStatesButNotTheFirstEmit) {
  CounterCubit cubit;
  std::vector<int> seen;
  auto sub = cubit.stream().listen([&](const int& v) { seen.push_back(v); });
  cubit.set(0);  // equal to the initial state, but the first emit goes out
  cubit.set(0);
  cubit.set(1);
  cubit.set(1);
  cubit.set(2);
  flushEvents();
  // Traced: 0 (first emit) goes out, 0 is dropped, 1 goes out, 1 is dropped, 2 goes out.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(cubit.state(), 2);
}

TEST(Cubit, EmitAfterCloseIsAnErrorReportedToTheObserver) {
  ObserverScope scope;
  CounterCubit cubit;
  cubit.close();
  // The emit both throws and reports the same error to the observer, so errors holds exactly one
  // entry.
  EXPECT_THROW(cubit.set(5), StateError);
  ASSERT_EQ(scope.observer->errors.size(), 1u);
  EXPECT_EQ(scope.observer->errors[0],
            "CounterCubit: Bad state: Cannot emit new states after calling close");
  EXPECT_EQ(scope.observer->events,
            (std::vector<std::string>{"create CounterCubit", "close CounterCubit"}));
}

TEST(Cubit, AddErrorReachesObserverWithTheHoldersName) {
  ObserverScope scope;
  CounterCubit cubit;
  cubit.addError(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_EQ(scope.observer->errors, (std::vector<std::string>{"CounterCubit: boom"}));
}

TEST(HydratedCubit, RestoresInConstructorAndSavesEveryChange) {
  StorageScope s;
  runUntilDone(s.storage->write("PrefsCubit", Json{{"dark", true}, {"count", 3}}));
  PrefsCubit cubit;
  EXPECT_EQ(cubit.state(), (Prefs{true, 3}));
  cubit.set(Prefs{false, 4});
  flushEvents();
  EXPECT_EQ(*s.storage->read("PrefsCubit"), (Json{{"dark", false}, {"count", 4}}));
  EXPECT_EQ(s.storage->writes(), 3);  // the seed, the write-back after restore, the change
}

TEST(HydratedCubit, BadSnapshotGoesToErrorPathAndIsOverwritten) {
  struct Case {
    const char* name;
    Json stored;
  };
  for (const Case& c :
       {Case{"not a map", Json::array({1, 2})}, Case{"reader fails", Json{{"dark", "yes"}}}}) {
    SCOPED_TRACE(c.name);
    StorageScope s;
    ObserverScope o;
    runUntilDone(s.storage->write("PrefsCubit", c.stored));
    PrefsCubit cubit;
    flushEvents();
    EXPECT_EQ(cubit.state(), Prefs{});
    EXPECT_EQ(o.observer->errors.size(), 1u);
    // The rejected snapshot leaves Prefs{} as the state, and that default is written back over the
    // bad data.
    EXPECT_EQ(*s.storage->read("PrefsCubit"), (Json{{"dark", false}, {"count", 0}}));
  }
}
