#include <gtest/gtest.h>
#include <QLabel>
#include <QProcess>

#include "corvane/core/services/hotkey_manager/hotkey_manager_service_impl.h"
#include "corvane/core/services/hotkey_manager/hotkey_utils.h"
#include "corvane/core/services/window_controller/window_controller_impl.h"
#include "engine/engine.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "platform/hotkeys/x11_hot_key_facility.h"
#include "platform/tray/qt_tray_facility.h"
#include "tarvolt/main_flutter_window.h"
#include "tarvolt/os/x11_os_services.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/x_session.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_hotkey_press_targets.h"

using foundation::runUntilDone;
using platform::HotKey;

namespace {

HotKey parse(const char* text) { return *corvane::HotkeyUtils::parseHotkeyString(text); }

// Not a lambda coroutine: its captures would end with the lambda.
QCoro::Task<void> toggleAndCount(std::shared_ptr<corvane::WindowControllerImpl> controller,
                                 int* handled) {
  auto toggle = controller->toggle();
  co_await std::move(toggle);
  ++*handled;
}

// Shown as the user sees it: mapped by the window manager, not only shown by Qt.
bool onScreen(QWidget& window) { return window.isVisible() && e2e::viewable(window.winId()); }

// A chord of its own on a facility's connection. The server hands that
// connection its key events in order, so once a press of it has fired, every
// press made before has been read and handled: a test can show that one did
// nothing without waiting for a while.
class LaterPress {
 public:
  explicit LaterPress(platform::X11HotKeyFacility& facility) : facility_(facility) {
    runUntilDone(facility_.registerHotKey(chord_, [this](const HotKey&) { ++fired_; }));
  }
  ~LaterPress() { runUntilDone(facility_.unregister(chord_)); }
  // Presses the chord (the key alone while its modifiers are held) and waits until it fires.
  bool pressAndWait(bool modifiersHeld = false) {
    const int before = fired_;
    return e2e::key(modifiersHeld ? "m" : "ctrl+alt+m") &&
           e2e::waitUntil([&]() { return fired_ == before + 1; });
  }

 private:
  platform::X11HotKeyFacility& facility_;
  const HotKey chord_ = parse("Ctrl + Alt + M");
  int fired_ = 0;
};

}  // namespace

TEST(HotkeysE2e, TheDefaultChordTogglesTheOverlayWindowWithoutATray) {
  foundation::CapturingLogSink log;
  auto os = std::make_shared<tarvolt::X11OsServices>();
  engine::Engine engine;
  tarvolt::MainFlutterWindow window(engine, os);
  auto* view = new QLabel("Tarvolt overlay");
  view->setAlignment(Qt::AlignCenter);
  view->setStyleSheet("background: #2b5797; color: white; font-size: 20px;");
  window.setRootView(view);

  auto controller = e2e::windowControllerOf(engine);
  runUntilDone(controller->initialize());
  runUntilDone(controller->bootstrapWindow());
  ASSERT_TRUE(e2e::waitUntil([&]() { return onScreen(window) && window.isActiveWindow(); }));
  const auto id = window.winId();
  EXPECT_TRUE(e2e::waitUntil([&]() {
    const QStringList state = e2e::netWmState(id);
    return state.contains("_NET_WM_STATE_ABOVE") && state.contains("_NET_WM_STATE_SKIP_TASKBAR") &&
           e2e::desktopOf(id) == 0xFFFFFFFFLL;
  })) << e2e::netWmState(id).join(' ').toStdString()
      << " desktop " << e2e::desktopOf(id);
  EXPECT_EQ(window.frameGeometry(), window.geometry()) << "undecorated";
  EXPECT_EQ(window.size(), QSize(800, 500));
  EXPECT_EQ(window.pos(), QPoint(240, 96)) << "top centre of the 1280 x 800 display";
  e2e::screenshot("hotkeys_overlay_shown");

  // No tray on this display: said once, and the hotkeys still work.
  platform::QtTrayFacility tray;
  runUntilDone(tray.setIcon("assets/icons/icon_white.png"));
  EXPECT_EQ(log.matching("The desktop has no system tray").size(), 1u);

  // The press targets of the application with only the window behind them.
  auto targets = std::make_shared<test_fakes::FakeHotkeyPressTargets>();
  targets->onToggle = [controller]() { return controller->toggle(); };
  auto facility = std::make_shared<platform::X11HotKeyFacility>();
  corvane::HotkeyManagerServiceImpl hotkeys(facility, targets);
  runUntilDone(hotkeys.initialize());
  runUntilDone(hotkeys.registerDefaultHotkeys());
  ASSERT_EQ(hotkeys.registered().size(), 2u);

  // The defaults leave the terminal's paste and the browser's inspector to their programs:
  // another client can still take those chords.
  {
    platform::X11HotKeyFacility other;
    for (const char* chord : {"Ctrl + Shift + V", "Ctrl + Shift + I"}) {
      const HotKey common = parse(chord);
      EXPECT_NO_THROW(runUntilDone(other.registerHotKey(common, [](const HotKey&) {}))) << chord;
      runUntilDone(other.unregister(common));
    }
  }

  ASSERT_TRUE(e2e::key("super+shift+l"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); }));
  ASSERT_TRUE(e2e::key("super+shift+l"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return onScreen(window); }));

  // With NumLock or CapsLock on, the chord still arrives.
  ASSERT_TRUE(e2e::key("Num_Lock"));
  ASSERT_TRUE(e2e::key("super+shift+l"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); }));
  ASSERT_TRUE(e2e::key("Num_Lock"));
  ASSERT_TRUE(e2e::key("Caps_Lock"));
  ASSERT_TRUE(e2e::key("super+shift+l"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return onScreen(window); }));
  ASSERT_TRUE(e2e::key("Caps_Lock"));

  // A settings text with Cmd binds the Super key.
  runUntilDone(hotkeys.loadShortcutsFromMap({{"toggle_window", "Cmd + Alt + K"}}));
  ASSERT_TRUE(e2e::key("super+alt+k"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); }));
  // The old chord is gone.
  LaterPress later(*facility);
  const int toggles = targets->toggles;
  ASSERT_TRUE(e2e::key("super+shift+l"));
  ASSERT_TRUE(later.pressAndWait());
  EXPECT_EQ(targets->toggles, toggles);
  EXPECT_FALSE(window.isVisible());
  runUntilDone(hotkeys.dispose());
}

// Right after start-up the window is shown but the window manager, busy as the
// program builds its views, may not have mapped it yet: the user sees nothing,
// and the press must bring the window up rather than hide it.
TEST(HotkeysE2e, APressWhileTheShownWindowWaitsToBeMappedShowsIt) {
  foundation::CapturingLogSink log;
  auto os = std::make_shared<tarvolt::X11OsServices>();
  engine::Engine engine;
  tarvolt::MainFlutterWindow window(engine, os);
  window.setRootView(new QLabel("Tarvolt overlay"));
  auto controller = e2e::windowControllerOf(engine);
  runUntilDone(controller->initialize());
  auto targets = std::make_shared<test_fakes::FakeHotkeyPressTargets>();
  int handled = 0;
  targets->onToggle = [controller, &handled]() { return toggleAndCount(controller, &handled); };
  corvane::HotkeyManagerServiceImpl hotkeys(std::make_shared<platform::X11HotKeyFacility>(),
                                            targets);
  runUntilDone(hotkeys.initialize());
  runUntilDone(hotkeys.loadShortcutsFromMap({{"toggle_window", "Cmd + Shift + L"}}));

  e2e::XSession* session = e2e::XSession::current();
  ASSERT_TRUE(session);
  session->pauseWindowManager();
  runUntilDone(controller->bootstrapWindow());
  ASSERT_TRUE(e2e::waitUntil([&]() { return window.isVisible(); }));
  EXPECT_FALSE(e2e::viewable(window.winId())) << "the window manager has not mapped it";
  ASSERT_TRUE(e2e::key("super+shift+l"));
  const bool pressHandled = e2e::waitUntil([&]() { return handled == 1; });
  session->resumeWindowManager();
  ASSERT_TRUE(pressHandled);
  EXPECT_TRUE(log.matching("Window hidden").empty());
  EXPECT_TRUE(e2e::waitUntil([&]() { return onScreen(window); })) << "the window came up";

  // On the screen, the next press hides it and the one after shows it again.
  ASSERT_TRUE(e2e::key("super+shift+l"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return handled == 2 && !window.isVisible(); }));
  ASSERT_TRUE(e2e::key("super+shift+l"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return handled == 3 && onScreen(window); }));
  runUntilDone(hotkeys.dispose());
}

TEST(HotkeysE2e, TwoActionsShareAChordUntilOneLetsGo) {
  platform::X11HotKeyFacility facility;
  ASSERT_TRUE(facility.isConnected());
  LaterPress later(facility);
  int first = 0, second = 0;
  const HotKey a = parse("Ctrl + Alt + K"), b = parse("ctrl+alt+k");
  runUntilDone(facility.registerHotKey(a, [&](const HotKey&) { ++first; }));
  runUntilDone(facility.registerHotKey(b, [&](const HotKey&) { ++second; }));
  ASSERT_TRUE(e2e::key("ctrl+alt+k"));
  ASSERT_TRUE(e2e::waitUntil([&]() { return first == 1 && second == 1; }));

  runUntilDone(facility.unregister(a));
  ASSERT_TRUE(e2e::key("ctrl+alt+k"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return second == 2; }));
  EXPECT_EQ(first, 1);

  // Held down, the chord fires once, auto-repeat or not. Only the server's own
  // auto-repeat makes repeats (XTEST sends none for a key that is down), after
  // its delay of 660 ms, and a dropped repeat leaves nothing to wait for: so
  // the key stays down a bounded while, the one fixed wait here. The later
  // press then shows that every repeat made by then was handled.
  ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "ctrl+alt+k"}), 0);
  EXPECT_TRUE(e2e::waitUntil([&]() { return second == 3; }));
  EXPECT_FALSE(e2e::waitUntil([&]() { return second > 3; }, 1500));
  ASSERT_TRUE(later.pressAndWait(true));
  EXPECT_EQ(second, 3);
  ASSERT_EQ(QProcess::execute("xdotool", {"keyup", "ctrl+alt+k"}), 0);
  ASSERT_TRUE(e2e::key("ctrl+alt+k"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return second == 4; })) << "released, it fires again";
}

TEST(HotkeysE2e, AChordAnotherClientHoldsIsAFailureNotACrash) {
  foundation::CapturingLogSink log;
  platform::X11HotKeyFacility other;  // a connection of its own: another client to the server
  int otherPresses = 0;
  runUntilDone(
      other.registerHotKey(parse("Ctrl + Alt + J"), [&](const HotKey&) { ++otherPresses; }));

  auto facility = std::make_shared<platform::X11HotKeyFacility>();
  EXPECT_THROW(
      runUntilDone(facility->registerHotKey(parse("Ctrl + Alt + J"), [](const HotKey&) {})),
      platform::HotKeyRefused);

  corvane::HotkeyManagerServiceImpl hotkeys(facility,
                                            std::make_shared<test_fakes::FakeHotkeyPressTargets>());
  runUntilDone(hotkeys.loadShortcutsFromMap({{"clear_clipboard", "Ctrl + Alt + J"}}));
  EXPECT_TRUE(log.contains("Error registering hotkey for clear_clipboard"));
  EXPECT_TRUE(log.contains("Error loading shortcuts from map"));
  EXPECT_TRUE(hotkeys.registered().empty());

  // Both clients carry on: the holder still gets its chord, ours can take another.
  ASSERT_TRUE(e2e::key("ctrl+alt+j"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return otherPresses == 1; }));
  int ours = 0;
  runUntilDone(facility->registerHotKey(parse("Ctrl + Alt + U"), [&](const HotKey&) { ++ours; }));
  ASSERT_TRUE(e2e::key("ctrl+alt+u"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return ours == 1; }));
}
