/*
 * Tests SafeBlocListener, which defers the side effect of each state change until events are
 * flushed and drops it once its view is deleted or unmounted. Further tests cover how
 * AppSideEffectsListener nests listener wrappers around a child, and how the accessibility side
 * effect raises the window when the permission answer changes. A small int cubit drives the
 * listener tests, and a log of strings records the order in which states and effects arrive. The
 * accessibility test puts in-memory storage, a fake repository and a fake window controller into
 * the global locator, and restores them at the end.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "corvane/app/view/app_side_effects_listener.h"
#include "corvane/core/widgets/mounted.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "corvane/features/accessibility/presentation/accessibility_side_effects.h"
#include "engine/frame/frame.h"
#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/bloc/cubit.h"
#include "foundation/bloc/hydrated_storage.h"
#include "foundation/di/service_locator.h"
#include "foundation/errors/exception.h"
#include "tests/fakes/fake_window_controller.h"
#include "tests/fakes/history_fakes.h"
#include "tests/support/frames.h"

namespace corvane {
namespace {

class CounterCubit : public foundation::Cubit<int> {
 public:
  CounterCubit() : Cubit("CounterCubit", 0) {}
  // Each call emits v to the stream's listeners and counts as one state change in the tests.
  void set(int v) { emit(v); }
};

using Listener = SafeBlocListener<CounterCubit>;

class SafeBlocListenerTest : public ::testing::Test {
 protected:
  // Each view gets this same pointer, so the cubit stays alive for as long as the views made in
  // the tests.
  std::shared_ptr<CounterCubit> cubit = std::make_shared<CounterCubit>();
  std::vector<std::string> log;
};

TEST_F(SafeBlocListenerTest, TheSideEffectRunsAfterTheFrameOncePerChangeInOrder) {
  auto* view = new Listener(
      cubit, {},
      [this](QWidget* ctx, const int& s) {
        log.push_back("effect " + std::to_string(s) + (ctx ? "" : " without context"));
      },
      new QLabel("child"));
  // A later listener of the same stream sees each state before the frame ends.
  auto seen =
      cubit->stream().listen([this](const int& s) { log.push_back("state " + std::to_string(s)); });
  cubit->set(1);
  cubit->set(2);
  // No effect has run before this flush, while the later stream listener logged both states at
  // once, so effects follow all states, in order.
  foundation::flushEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"state 1", "state 2", "effect 1", "effect 2"}));
  delete view;
}

TEST_F(SafeBlocListenerTest, ListenWhenSeesThePreviousAndTheCurrentState) {
  std::vector<std::pair<int, int>> asked;
  auto* view = new Listener(
      cubit,
      [&](const int& prev, const int& cur) {
        asked.emplace_back(prev, cur);
        // Only even states pass, so effects run for 2 and 4; the first call sees the initial 0 as
        // the previous state.
        return cur % 2 == 0;
      },
      [this](QWidget*, const int& s) { log.push_back(std::to_string(s)); }, nullptr);
  for (int v : {1, 2, 3, 4}) cubit->set(v);
  foundation::flushEvents();
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
  EXPECT_EQ(log, (std::vector<std::string>{"2", "4"}));
  delete view;
}

TEST_F(SafeBlocListenerTest, AViewDestroyedBeforeTheFrameEndsSwallowsTheSideEffect) {
  QPointer<Listener> view = new Listener(
      cubit, {}, [this](QWidget*, const int& s) { log.push_back(std::to_string(s)); }, nullptr);
  // Destroyed after the listener scheduled its effect but before the frame ended.
  auto killer = cubit->stream().listen([&](const int&) { delete view.data(); });
  cubit->set(1);
  foundation::flushEvents();
  // The frame is also ended explicitly, so the missing effect is dropped rather than merely
  // waiting for a frame.
  engine::Frame::instance().endFrame();
  EXPECT_TRUE(view.isNull());
  EXPECT_TRUE(log.empty());
}

TEST_F(SafeBlocListenerTest, AViewTakenOutOfTheTreeSwallowsTheSideEffect) {
  QWidget page;
  auto* view = new Listener(
      cubit, {}, [this](QWidget*, const int& s) { log.push_back(std::to_string(s)); }, nullptr,
      &page);
  // Unmounts the parent page rather than the view; the view counts as unmounted through its
  // ancestor, as the last check shows.
  auto unmount = cubit->stream().listen([&](const int&) { markUnmounted(&page); });
  cubit->set(1);
  foundation::flushEvents();
  EXPECT_TRUE(log.empty());
  // The view is owned by page and is destroyed with it at the end of the test.
  EXPECT_FALSE(isMounted(view));
}

TEST(AppSideEffectsListener, WrapsTheChildInEveryListenerFirstOutermost) {
  std::vector<std::string> order;
  // Each fake listener records its name when called, wraps the child in a new widget of that name
  // and returns the wrapper as one layer.
  const auto named = [&](std::string name) -> SideEffectListener {
    return [&order, name](QWidget* child) {
      order.push_back(name);
      auto* w = new QWidget();
      w->setObjectName(QString::fromStdString(name));
      child->setParent(w);
      return w;
    };
  };
  auto* content = new QLabel("content");
  // The middle list is empty and adds no layer, so the chain is root, a1, a2, c1, content.
  AppSideEffectsListener root(content, {{named("a1"), named("a2")}, {}, {named("c1")}});
  // Built from the inside out; the first listener of the first list is outermost.
  EXPECT_EQ(order, (std::vector<std::string>{"c1", "a2", "a1"}));
  QWidget* outer = root.findChild<QWidget*>("a1", Qt::FindDirectChildrenOnly);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(outer->findChild<QWidget*>("a2", Qt::FindDirectChildrenOnly), nullptr);
  EXPECT_EQ(content->parentWidget()->objectName(), "c1");
  // Six is the number of lists the app itself supplies.
  EXPECT_EQ(AppSideEffectsListener::appLists().size(), 6u);
}

// A change of the permission puts the window back on top once the frame is
// drawn; an unchanged answer does not; with no window controller to find, the
// side effect comes to nothing rather than to an error.
TEST(AccessibilitySideEffects, APermissionChangePutsTheWindowOnTopAndEveryErrorIsIgnored) {
  // The in-memory hydrated storage is set before the cubit is made and is cleared only after the
  // cubit closes.
  foundation::setHydratedStorage(std::make_shared<foundation::InMemoryHydratedStorage>());
  auto& locator = foundation::getIt();
  locator.resetForTesting();
  auto repository = std::make_shared<test_fakes::FakeAccessibilityRepository>();
  repository->granted = false;
  auto cubit = std::make_shared<AccessibilityCubit>(repository);
  auto window = std::make_shared<FakeWindowController>();
  locator.registerSingleton<AccessibilityCubit>(cubit);
  locator.registerSingleton<WindowController>(window);
  std::vector<std::string> uncaught;
  foundation::setUncaughtErrorHandler([&](std::exception_ptr e, const foundation::StackTrace&) {
    uncaught.push_back(foundation::errorText(e));
  });
  // Wraps a label with the first accessibility listener; the view must stay alive for its side
  // effect to run, so it is released only at the end.
  std::unique_ptr<QWidget> view(AccessibilitySideEffects::listeners().at(0)(new QLabel("child")));
  const auto check = [&](bool granted) {
    repository->granted = granted;
    foundation::runUntilDone(cubit->checkPermission());
    // settleFrames lets the side effect, which is scheduled for after the frame, run before the
    // checks.
    test_support::settleFrames();
  };

  // The repository already answered false, so this first check is no change and makes no call.
  check(false);
  EXPECT_TRUE(window->calls.empty()) << "no change";
  check(true);
  EXPECT_EQ(window->calls, std::vector<std::string>{"alwaysOnTop"});
  check(true);
  EXPECT_EQ(window->count("alwaysOnTop"), 1) << "the same answer again changes nothing";

  // With the controller set to fail, the call is still made and counted, but its error never
  // reaches the uncaught-error handler.
  window->fail = true;
  check(false);
  EXPECT_EQ(window->count("alwaysOnTop"), 2);
  // Resetting the locator drops the window controller, so the next side effect finds none to call.
  locator.resetForTesting();
  locator.registerSingleton<AccessibilityCubit>(cubit);
  EXPECT_NO_THROW(check(true)) << "no window controller to find";
  EXPECT_TRUE(uncaught.empty()) << uncaught.front();

  // Teardown order: the view first, then the handler, the cubit, the locator, and the storage
  // last.
  view.reset();
  foundation::setUncaughtErrorHandler({});
  cubit->close();
  locator.resetForTesting();
  foundation::setHydratedStorage(nullptr);
}

}  // namespace
}  // namespace corvane
