/*
 * Tests AccessibilityCubit over a real AccessibilityRepositoryImpl fed by a scripted data source.
 * It covers restoring the permission from in-memory hydrated storage, showing progress while a
 * check runs, persisting the answer, and following the answers the repository publishes on its
 * stream. The fixture installs the storage globally before each cubit is built and removes it
 * afterwards. Each test closes its cubit so it stops following the stream.
 */
#include <gtest/gtest.h>

#include <deque>

#include "corvane/features/accessibility/data/accessibility_repository_impl.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"

using namespace corvane;
using foundation::Json;
using foundation::runUntilDone;

namespace {

// Answers checks from a script; an empty script answers false.
class ScriptedDataSource : public AccessibilityDataSource {
 public:
  // Answers for successive checks, consumed from the front.
  std::deque<bool> checks;
  bool request = false;
  // Makes every check throw, standing in for a host that cannot be reached.
  bool failChecks = false;
  int requests = 0;

  QCoro::Task<bool> checkPermission() override {
    if (failChecks) throw foundation::Exception("host unavailable");
    bool v = checks.empty() ? false : checks.front();
    if (!checks.empty()) checks.pop_front();
    co_return v;
  }
  QCoro::Task<bool> requestPermission() override {
    ++requests;
    co_return request;
  }
};

class AccessibilityCubitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage = std::make_shared<foundation::InMemoryHydratedStorage>();
    // The cubit restores from and persists to whatever storage is installed here, so it is set
    // before any cubit is built.
    foundation::setHydratedStorage(storage);
    dataSource = std::make_shared<ScriptedDataSource>();
    // The repository publishes check answers on this controller's stream, which the cubit follows.
    repository = std::make_shared<AccessibilityRepositoryImpl>(
        std::make_shared<foundation::StreamController<bool>>(), dataSource);
  }
  void TearDown() override { foundation::setHydratedStorage(nullptr); }

  // 'AccessibilityCubit' is the key the cubit persists under.
  void store(const Json& json) { runUntilDone(storage->write("AccessibilityCubit", json)); }

  std::shared_ptr<foundation::InMemoryHydratedStorage> storage;
  std::shared_ptr<ScriptedDataSource> dataSource;
  std::shared_ptr<AccessibilityRepositoryImpl> repository;
};

}  // namespace

TEST_F(AccessibilityCubitTest, RestoresThePersistedPermission) {
  struct Case {
    Json stored;
    bool expected;
    bool logged;
  };
  // A true flag restores as true; a missing or null flag gives false quietly; a value of the wrong
  // type gives false and logs a deserialization error.
  const Case cases[] = {{Json{{"hasPermission", true}}, true, false},
                        {Json::object(), false, false},
                        {Json{{"hasPermission", nullptr}}, false, false},
                        {Json{{"hasPermission", "yes"}}, false, true}};
  for (const Case& c : cases) {
    // One sink per case, so each case sees only its own log lines.
    foundation::CapturingLogSink log;
    store(c.stored);
    AccessibilityCubit cubit(repository);
    // The second field stays false because restoring never shows a check in progress.
    EXPECT_EQ(cubit.state(), (AccessibilityState{c.expected, false})) << c.stored.dump();
    EXPECT_EQ(
        !log.matching("Error deserializing AccessibilityState: ", "AccessibilityCubit.fromJson")
             .empty(),
        c.logged)
        << c.stored.dump();
    // Closed so this cubit stops following the shared repository before the next case builds
    // another.
    cubit.close();
  }
}

TEST_F(AccessibilityCubitTest, CheckShowsProgressThenTheAnswerAndPersistsIt) {
  AccessibilityCubit cubit(repository);
  std::vector<AccessibilityState> seen;
  auto sub = cubit.stream().listen([&](const AccessibilityState& s) { seen.push_back(s); });
  dataSource->checks = {true};
  // The check is awaited first, then flushEvents delivers the emitted states to the listener.
  runUntilDone(cubit.checkPermission());
  foundation::flushEvents();
  ASSERT_GE(seen.size(), 2u);
  // The first emission is the progress state (no permission yet, checking); the last is the answer
  // with progress off.
  EXPECT_EQ(seen.front(), (AccessibilityState{false, true}));
  EXPECT_EQ(seen.back(), (AccessibilityState{true, false}));
  EXPECT_EQ(storage->read("AccessibilityCubit"), (Json{{"hasPermission", true}}));
  cubit.close();
}

TEST_F(AccessibilityCubitTest, AFailingCheckEndsWithoutPermission) {
  // A stored true must not survive a failing check.
  store(Json{{"hasPermission", true}});
  AccessibilityCubit cubit(repository);
  dataSource->failChecks = true;
  foundation::CapturingLogSink log;
  runUntilDone(cubit.checkPermission());
  // A thrown check ends as no permission with progress off, and the exception's message is logged.
  EXPECT_EQ(cubit.state(), (AccessibilityState{false, false}));
  EXPECT_FALSE(log.matching("Error checking accessibility permission: host unavailable",
                            "AccessibilityCubit.checkPermission")
                   .empty());
  cubit.close();
}

TEST_F(AccessibilityCubitTest, StreamFollowsEveryChecksAnswerButNotRequests) {
  AccessibilityCubit cubit(repository);
  std::vector<bool> published;
  auto sub =
      repository->permissionStatusStream().listen([&](const bool& v) { published.push_back(v); });
  dataSource->checks = {true, true, false};
  dataSource->request = true;
  // Checks made straight on the repository still reach the cubit through the stream.
  EXPECT_TRUE(runUntilDone(repository->checkPermission()));
  foundation::flushEvents();
  EXPECT_TRUE(cubit.state().hasPermission) << "a check by anyone reaches the state";
  EXPECT_TRUE(runUntilDone(repository->checkPermission()));
  EXPECT_FALSE(runUntilDone(repository->checkPermission()));
  foundation::flushEvents();
  EXPECT_FALSE(cubit.state().hasPermission);
  dataSource->request = true;
  EXPECT_TRUE(runUntilDone(repository->requestPermission()));
  foundation::flushEvents();
  // The answers true, true, false publish as true then false, and the true from requestPermission
  // is never published.
  EXPECT_EQ(published, (std::vector<bool>{true, false})) << "equal answers in a row are one change";
  EXPECT_FALSE(cubit.state().hasPermission) << "a request is not published";
  cubit.close();
}

TEST_F(AccessibilityCubitTest, CloseStopsFollowingAndACheckAfterCloseIsHarmless) {
  AccessibilityCubit cubit(repository);
  cubit.close();
  dataSource->checks = {true};
  runUntilDone(repository->checkPermission());
  foundation::flushEvents();
  // After close the cubit no longer follows the stream.
  EXPECT_FALSE(cubit.state().hasPermission);
  // The script is now empty, so this check answers false; calling it after close must not fail.
  runUntilDone(cubit.checkPermission());
  EXPECT_FALSE(cubit.state().hasPermission);
}
