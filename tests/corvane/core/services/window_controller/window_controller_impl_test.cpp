/*
 * Runs WindowControllerImpl against a fake window manager, source-app provider, screen retriever
 * and clock, then checks the exact sequence of window-manager calls the fake records in
 * `wm->calls`. Each test builds a Fixture, drives the controller's asynchronous operations to
 * completion with runUntilDone, and inspects the recorded calls, the fake's visibility, the
 * remembered frontmost app or the captured log lines. Failures are injected by naming
 * window-manager methods in `wm->failing`. Timing is simulated by advancing the shared fake clock
 * against the app provider's `delay`.
 */
#include <gtest/gtest.h>

#include "corvane/core/services/window_controller/window_controller_impl.h"
#include "corvane/core/services/window_controller/window_controller_safe.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_screen_retriever.h"
#include "tests/fakes/fake_source_app_provider.h"
#include "tests/fakes/fake_window_manager.h"

using namespace corvane;
using foundation::runUntilDone;

namespace {

// One fake clock is shared by the controller and the app provider, so advancing it moves both the
// provider's reply delay and the controller's wait limit.
struct Fixture {
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::shared_ptr<platform::FakeWindowManager> wm = std::make_shared<platform::FakeWindowManager>();
  std::shared_ptr<test_fakes::FakeSourceAppProvider> apps =
      std::make_shared<test_fakes::FakeSourceAppProvider>();
  std::shared_ptr<platform::FakeScreenRetriever> screens =
      std::make_shared<platform::FakeScreenRetriever>();
  // Declared after the fakes because members are initialized in declaration order, so the
  // controller receives shared pointers that already exist.
  WindowControllerImpl controller{wm, apps, screens, overlayWindowOptions(), clock};

  Fixture() {
    // A single 1280×700 display; the asserted position x of 240 is (1280 − 800) / 2 with the
    // 800-wide overlay.
    screens->displays = {platform::Display{"main", QPointF(0, 0), QSizeF(1280, 700)}};
    apps->clock = clock;
  }
};

// The id becomes the bundle id the tests compare and is reused to build the display name; the
// optional third field is left empty.
SourceApp app(std::string id) { return SourceApp{id, id + " name", std::nullopt}; }

}  // namespace

TEST(WindowController, TheOptionsAreTheOverlayWindowsOwn) {
  const platform::WindowOptions o = overlayWindowOptions();
  EXPECT_EQ(o.size, QSize(800, 500));
  EXPECT_EQ(o.minimumSize, QSize(800, 500));
  EXPECT_TRUE(o.center);
  EXPECT_TRUE(o.skipTaskbar);
  EXPECT_EQ(o.title, "Tarvolt");
  EXPECT_EQ(o.titleBarStyle, platform::TitleBarStyle::hidden);
}

TEST(WindowController, BootstrapAppliesTheOptionsThenPreparesAndShowsInOrder) {
  Fixture f;
  // Called twice on purpose: the expected call list below holds `ensureInitialized` only once, so
  // a repeat initialize must not reach the window manager again.
  runUntilDone(f.controller.initialize());
  runUntilDone(f.controller.initialize());
  EXPECT_TRUE(f.controller.isInitialized());
  runUntilDone(f.controller.bootstrapWindow());
  // Drains queued events so that calls posted to the event loop during bootstrap are recorded
  // before the list is compared.
  foundation::flushEvents();
  ASSERT_TRUE(f.wm->appliedOptions);
  EXPECT_EQ(f.wm->appliedOptions->title, "Tarvolt");
  // The order is asserted exactly: preparation steps come before `show`, and the workspace and
  // always-on-top settings come after it.
  const std::vector<std::string> expected{
      "ensureInitialized",  // once
      "waitUntilReadyToShow",
      "setSkipTaskbar:true",
      "setAsFrameless",
      "setPreventClose:true",
      "setHasShadow:true",
      "setPosition:240,84",
      "show",
      "setVisibleOnAllWorkspaces:true,true",
      "setAlwaysOnTop:true",
  };
  EXPECT_EQ(f.wm->calls, expected);
}

TEST(WindowController, ShowRemembersTheFrontmostAppAndHideForgetsIt) {
  Fixture f;
  f.apps->app = app("org.example.Editor");
  runUntilDone(f.controller.showAsOverlay());
  ASSERT_TRUE(f.controller.lastFrontmostApp());
  EXPECT_EQ(f.controller.lastFrontmostApp()->bundleId, "org.example.Editor");

  // Cleared so that only the calls made by `hide` are compared.
  f.wm->calls.clear();
  runUntilDone(f.controller.hide());
  EXPECT_FALSE(f.controller.lastFrontmostApp());
  EXPECT_EQ(f.wm->calls,
            (std::vector<std::string>{"setVisibleOnAllWorkspaces:false,true", "hide"}));

  // An answer of nothing clears it too.
  runUntilDone(f.controller.showAsOverlay());
  // After a show has remembered an app, a provider reply of no app clears what was remembered
  // instead of keeping the old value.
  f.apps->app.reset();
  runUntilDone(f.controller.showAsOverlay());
  EXPECT_FALSE(f.controller.lastFrontmostApp());
}

TEST(WindowController, ASlowOrFailingQueryKeepsTheRememberedAppAndStillShows) {
  Fixture f;
  f.apps->app = app("first");
  runUntilDone(f.controller.showAsOverlay());

  f.apps->app = app("late");
  // One millisecond past the 2500 ms limit, so the reply arrives only after the controller has
  // stopped waiting.
  f.apps->delay = std::chrono::milliseconds(2501);
  auto show = f.controller.showAsOverlay();
  // At 2499 ms the show is still waiting on the query, so the last recorded call is still the one
  // from the first show.
  f.clock->advance(std::chrono::milliseconds(2499));
  EXPECT_EQ(f.wm->calls.back(), "setAlwaysOnTop:true") << "not placed again yet";
  const auto before = f.wm->calls.size();
  // This millisecond reaches the 2500 ms limit; the controller gives up on the query and places
  // the window.
  f.clock->advance(std::chrono::milliseconds(1));
  runUntilDone(std::move(show));
  EXPECT_GT(f.wm->calls.size(), before) << "shown after the 2500 ms limit ";
  // Now 2510 ms have passed, beyond the 2501 ms delay, so the late reply has arrived but must not
  // replace the remembered app.
  f.clock->advance(std::chrono::milliseconds(10));
  EXPECT_EQ(f.controller.lastFrontmostApp()->bundleId, "first") << "the late answer is dropped";

  f.apps->delay = {};
  // A query that fails outright also keeps the previously remembered app.
  f.apps->error = "host gone";
  runUntilDone(f.controller.showAsOverlay());
  EXPECT_EQ(f.controller.lastFrontmostApp()->bundleId, "first");
}

TEST(WindowController, ShowToggleAndLevelFailuresAreLoggedAndSwallowedHideFailuresPassOn) {
  Fixture f;
  foundation::CapturingLogSink log;
  f.wm->failing = {"show", "setAlwaysOnTop", "setVisibleOnAllWorkspaces"};
  EXPECT_NO_THROW(runUntilDone(f.controller.showAsOverlay()));
  EXPECT_EQ(log.matching("Failed to show window as overlay", "WindowController").size(), 1u);
  // The failed `show` stops the sequence, so nothing after `setPosition` is called, and the whole
  // attempt produces exactly one log entry.
  EXPECT_EQ(f.wm->calls.back(), "setPosition:240,84") << "the steps after the failure are skipped";
  EXPECT_NO_THROW(runUntilDone(f.controller.setAlwaysOnTop(false)));
  EXPECT_NO_THROW(runUntilDone(f.controller.setVisibleOnAllWorkspaces(true)));
  EXPECT_TRUE(log.contains("Failed to set always-on-top"));
  EXPECT_TRUE(log.contains("Failed to set visible on all workspaces"));

  f.apps->app = app("kept");
  f.wm->failing = {"hide"};
  runUntilDone(f.controller.showAsOverlay());
  EXPECT_THROW(runUntilDone(f.controller.hide()), std::exception);
  // `hide` clears the remembered app before asking the window manager, so the app is forgotten
  // even though `hide` then throws.
  EXPECT_FALSE(f.controller.lastFrontmostApp()) << "forgotten before the window manager is asked";
  EXPECT_EQ(log.matching("Failed to hide window", "WindowController").size(), 1u);

  f.wm->failing = {"isVisible"};
  // `toggle` needs `isVisible` to decide; when that call fails, the failure is logged and
  // swallowed like the show failures.
  EXPECT_NO_THROW(runUntilDone(f.controller.toggle()));
  EXPECT_TRUE(log.contains("Failed to toggle window"));
}

TEST(WindowController, ToggleTwiceReturnsToTheFirstVisibility) {
  Fixture f;
  // The fake starts hidden, so the first toggle shows the window and the second hides it.
  runUntilDone(f.controller.toggle());
  EXPECT_TRUE(f.wm->visible);
  runUntilDone(f.controller.toggle());
  EXPECT_FALSE(f.wm->visible);
}

TEST(WindowController, QuitAllowsClosingThenDestroys) {
  Fixture f;
  runUntilDone(f.controller.quit());
  // The close prevention turned on during bootstrap is lifted before `destroy`, and the order is
  // asserted.
  EXPECT_EQ(f.wm->calls, (std::vector<std::string>{"setPreventClose:false", "destroy"}));
}

TEST(WindowController, SafeAlwaysOnTopWaitsForTheFrameAndIgnoresFailures) {
  Fixture f;
  auto pending = setSafeAlwaysOnTop(f.controller, false);
  // Nothing is sent to the window manager synchronously; the call happens only once the pending
  // operation runs.
  EXPECT_TRUE(f.wm->calls.empty()) << "not before the current frame ends";
  runUntilDone(std::move(pending));
  EXPECT_EQ(f.wm->calls, (std::vector<std::string>{"setAlwaysOnTop:false"}));

  f.wm->failing = {"setAlwaysOnTop"};
  EXPECT_NO_THROW(runUntilDone(setSafeAlwaysOnTop(f.controller)));
}
