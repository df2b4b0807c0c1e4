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
#include "tests/fakes/fake_hotkey_press_targets.h"

using foundation::runUntilDone;
using platform::HotKey;

namespace {

HotKey parse(const char* text) { return *corvane::HotkeyUtils::parseHotkeyString(text); }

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
  ASSERT_TRUE(e2e::waitUntil([&]() { return window.isVisible() && window.isActiveWindow(); }));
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
  corvane::HotkeyManagerServiceImpl hotkeys(std::make_shared<platform::X11HotKeyFacility>(),
                                            targets);
  runUntilDone(hotkeys.initialize());
  runUntilDone(hotkeys.registerDefaultHotkeys());
  ASSERT_EQ(hotkeys.registered().size(), 2u);

  ASSERT_TRUE(e2e::key("ctrl+shift+v"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); }));
  ASSERT_TRUE(e2e::key("ctrl+shift+v"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return window.isVisible(); }));

  // With NumLock or CapsLock on, the chord still arrives.
  ASSERT_TRUE(e2e::key("Num_Lock"));
  ASSERT_TRUE(e2e::key("ctrl+shift+v"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); }));
  ASSERT_TRUE(e2e::key("Num_Lock"));
  ASSERT_TRUE(e2e::key("Caps_Lock"));
  ASSERT_TRUE(e2e::key("ctrl+shift+v"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return window.isVisible(); }));
  ASSERT_TRUE(e2e::key("Caps_Lock"));

  // A settings text with Cmd binds the Super key.
  runUntilDone(hotkeys.loadShortcutsFromMap({{"toggle_window", "Cmd + Shift + L"}}));
  ASSERT_TRUE(e2e::key("super+shift+l"));
  EXPECT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); }));
  ASSERT_TRUE(e2e::key("ctrl+shift+v"));
  EXPECT_FALSE(e2e::waitUntil([&]() { return window.isVisible(); }, 700))
      << "the old chord is gone";
  runUntilDone(hotkeys.dispose());
}

TEST(HotkeysE2e, TwoActionsShareAChordUntilOneLetsGo) {
  platform::X11HotKeyFacility facility;
  ASSERT_TRUE(facility.isConnected());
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

  // Held down, the chord fires once, auto-repeat or not.
  ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "ctrl+alt+k"}), 0);
  EXPECT_TRUE(e2e::waitUntil([&]() { return second == 3; }));
  EXPECT_FALSE(e2e::waitUntil([&]() { return second > 3; }, 1500));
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
