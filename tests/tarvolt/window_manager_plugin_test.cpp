/*
 * Drives the host's `WindowManagerPlugin` through the library's `ChannelWindowManager`, joined by
 * an in-process messenger. Each library call crosses the channel to the plugin, which changes the
 * QWidget and records platform-level calls as strings in `FakeOsServices`. The tests check the
 * widget's state and the exact order of recorded calls, listener events sent back over the
 * channel, the quit callback, and the errors for unknown methods and a deleted widget.
 */
#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include "engine/codec/platform_exception.h"
#include "engine/messenger/in_process_messenger.h"
#include "foundation/async/event_loop.h"
#include "platform/window_manager/channel_window_manager.h"
#include "platform/window_manager/window_manager_wire.h"
#include "tarvolt/window_manager_plugin.h"
#include "tests/fakes/fake_os_services.h"

using namespace tarvolt;
using foundation::runUntilDone;

namespace {

// Keeps the names of window events in the order the library delivered them.
class Listener : public platform::WindowListener {
 public:
  std::vector<std::string> events;
  void onWindowBlur() override { events.push_back("blur"); }
  void onWindowFocus() override { events.push_back("focus"); }
  void onWindowClose() override { events.push_back("close"); }
};

// The library's window manager talking to the host's plug-in, as in the
// application, over an in-process messenger.
struct Fixture {
  std::shared_ptr<FakeOsServices> os = std::make_shared<FakeOsServices>();
  engine::InProcessMessenger messenger;
  QWidget window;
  // Number of times the plugin's quit callback ran.
  int quits = 0;
  std::unique_ptr<WindowManagerPlugin> plugin;
  // Members are built in declaration order, so `messenger` exists before `library` takes its end.
  // `plugin` is declared after `window`, so it is destroyed first.
  platform::ChannelWindowManager library{messenger.libraryEnd()};

  Fixture() {
    // Creates the native window before the plugin is given the widget.
    window.winId();
    plugin = std::make_unique<WindowManagerPlugin>(os, &window, [this]() { ++quits; });
    plugin->attach(messenger.hostEnd());
  }
};

// Size equals the minimum size, with a hidden title bar and no taskbar entry.
platform::WindowOptions overlayOptions() {
  platform::WindowOptions o;
  o.size = QSize(800, 500);
  o.minimumSize = QSize(800, 500);
  o.center = true;
  o.skipTaskbar = true;
  o.title = "Tarvolt";
  o.titleBarStyle = platform::TitleBarStyle::hidden;
  return o;
}

// A coroutine of its own: a capturing lambda would end before the task does.
QCoro::Task<void> frameAndShow(platform::WindowManager& wm) {
  // `setAsFrameless` finishes before `show` is sent, so the flag is set before the window is
  // mapped.
  auto frameless = wm.setAsFrameless();
  co_await std::move(frameless);
  auto shown = wm.show();
  co_await std::move(shown);
}

}  // namespace

TEST(WindowManagerPlugin, EveryOptionAndFlagIsOnTheWindowBeforeItsFirstShow) {
  Fixture f;
  bool shownUndecorated = false;
  std::vector<std::string> callsAtShow;
  runUntilDone(
      f.library.waitUntilReadyToShow(overlayOptions(), [&f]() { return frameAndShow(f.library); }));
  EXPECT_FALSE(f.window.isVisible()) << "options alone never show the window";
  EXPECT_EQ(f.window.windowTitle(), "Tarvolt");
  EXPECT_EQ(f.window.size(), QSize(800, 500));
  EXPECT_EQ(f.window.minimumSize(), QSize(800, 500));
  EXPECT_TRUE(f.window.windowFlags().testFlag(Qt::FramelessWindowHint))
      << "a hidden title bar is no frame on X11, set before mapping";
  // So far only the taskbar call is recorded. The show request has not run yet.
  EXPECT_EQ(f.os->calls, (std::vector<std::string>{"skipTaskbar:1"}));

  // The show runs only once queued events are processed, and it adds `makeKeyAndOrderFront`.
  foundation::flushEvents();
  shownUndecorated = f.window.windowFlags().testFlag(Qt::FramelessWindowHint);
  callsAtShow = f.os->calls;
  EXPECT_TRUE(shownUndecorated);
  EXPECT_EQ(callsAtShow, (std::vector<std::string>{"skipTaskbar:1", "makeKeyAndOrderFront"}));
}

TEST(WindowManagerPlugin, LevelsWorkspacesPositionAndVisibilityReachTheWindow) {
  Fixture f;
  runUntilDone(f.library.setPosition(QPoint(320, 121)));
  EXPECT_EQ(f.window.pos(), QPoint(320, 121));
  runUntilDone(f.library.setVisibleOnAllWorkspaces(true, true));
  runUntilDone(f.library.setAlwaysOnTop(true));
  runUntilDone(f.library.show());
  EXPECT_TRUE(runUntilDone(f.library.isVisible()));
  runUntilDone(f.library.setVisibleOnAllWorkspaces(false, true));
  runUntilDone(f.library.hide());
  EXPECT_FALSE(runUntilDone(f.library.isVisible()));
  runUntilDone(f.library.setSkipTaskbar(false));
  runUntilDone(f.library.setHasShadow(true));
  EXPECT_TRUE(f.plugin->hasShadow());
  // Position, shadow and the second workspace flag leave no entry. Always-on-top becomes
  // statusLevel:1, and hide becomes orderOut.
  EXPECT_EQ(f.os->calls,
            (std::vector<std::string>{"joinsAllSpaces:1", "statusLevel:1", "makeKeyAndOrderFront",
                                      "joinsAllSpaces:0", "orderOut", "skipTaskbar:0"}));
}

TEST(WindowManagerPlugin, APreventedCloseReachesTheLibraryAndDestroyEndsTheApplication) {
  Fixture f;
  Listener listener;
  f.library.addListener(&listener);
  runUntilDone(f.library.setPreventClose(true));
  runUntilDone(f.library.show());
  auto has = [&](const char* event) {
    return std::find(listener.events.begin(), listener.events.end(), event) !=
           listener.events.end();
  };
  // `close()` returns false when the close event is ignored, and the window stays shown.
  EXPECT_FALSE(f.window.close()) << "closing is prevented";
  // The close notice reaches the listener only after queued events run.
  foundation::flushEvents();
  EXPECT_TRUE(has("close"));
  EXPECT_TRUE(f.window.isVisible());

  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(&f.window, &deactivate);
  foundation::flushEvents();
  EXPECT_TRUE(has("blur"));

  // `destroy` hides at once, but the quit callback is queued, so it runs once only after a flush.
  runUntilDone(f.library.destroy());
  EXPECT_FALSE(f.window.isVisible());
  foundation::flushEvents();
  EXPECT_EQ(f.quits, 1);
  f.library.removeListener(&listener);
}

TEST(WindowManagerPlugin, UnknownMethodsAreNotImplementedAndAGoneWindowIsAnError) {
  Fixture f;
  // A bare channel with the same name calls a method the plugin does not handle.
  engine::MethodChannel channel(platform::window_manager_wire::kChannel, f.messenger.libraryEnd());
  EXPECT_THROW(runUntilDone(channel.invokeMethod("maximize")), engine::MissingPluginException);

  auto* gone = new QWidget;
  WindowManagerPlugin other(f.os, gone, []() {});
  other.attach(f.messenger.hostEnd());
  delete gone;
  // The test relies on the later-attached plugin answering the channel. Its widget is gone, so
  // `show` fails.
  EXPECT_THROW(runUntilDone(f.library.show()), engine::PlatformException);
}
