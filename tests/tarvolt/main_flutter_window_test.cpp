/*
 * Builds the main window on a real engine with a fake desktop layer, and checks what the window
 * sets up and tears down. It checks the four host channels reachable from the library messenger,
 * the hidden start and the global click monitor. It also checks that the frontmost window is noted
 * afresh on each show. OutsideClickMonitor is tested on its own: it hides a shown widget only for
 * clicks outside its frame, and it leaves a deleted widget alone.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tarvolt/main_flutter_window.h"
#include "tests/fakes/fake_os_services.h"
#include "tests/tarvolt/channel_call.h"

using namespace tarvolt;
using engine::EncodableValue;
using host_test::call;

TEST(MainFlutterWindow, OpensTheFourChannelsStaysHiddenAndWatchesClicks) {
  auto os = std::make_shared<FakeOsServices>();
  os->frontmost = {"org.example.Editor", "Editor", std::nullopt};
  engine::Engine engine;
  {
    // Scoped so that the window's destructor runs before the checks below, which expect the
    // monitor and the channel handlers to be gone.
    MainFlutterWindow window(engine, os);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.hasGlobalClickMonitor());
    EXPECT_EQ(os->activeMonitors(), 1);
    auto& library = engine.libraryMessenger();
    auto got = call(library, "tarvolt/frontmost_app", "get");
    ASSERT_TRUE(got.value && got.value->isMap());
    EXPECT_EQ(*got.value->find("name"), EncodableValue("Editor"));
    EXPECT_EQ(call(library, "tarvolt/accessibility", "checkAccessibility").value,
              EncodableValue(true));
    // Called without arguments, paste answers INVALID_ARGS, which shows the channel is wired
    // without anything being pasted.
    EXPECT_EQ(call(library, "tarvolt/paste_to_app", "pasteToFrontmostApp").code, "INVALID_ARGS");
    EXPECT_EQ(call(library, "tarvolt/window_overlay", "unknownMethod").code, "notImplemented")
        << "the window itself can become key";
  }
  EXPECT_EQ(os->activeMonitors(), 0) << "the monitor goes with the window";
  auto& library = engine.libraryMessenger();
  // With the window gone, nothing handles frontmost_app any more.
  EXPECT_EQ(call(library, "tarvolt/frontmost_app", "get").code, "notImplemented");
}

TEST(MainFlutterWindow, RunsWithoutAMonitorWhenTheDesktopHasNone) {
  auto os = std::make_shared<FakeOsServices>();
  os->monitorAvailable = false;
  engine::Engine engine;
  MainFlutterWindow window(engine, os);
  EXPECT_FALSE(window.hasGlobalClickMonitor());
}

TEST(OutsideClickMonitor, HidesAVisibleWindowOnlyForClicksOutsideIt) {
  auto os = std::make_shared<FakeOsServices>();
  // A raw pointer the test deletes itself, to show that a later click does not reach a widget that
  // is gone.
  auto* window = new QWidget;
  window->setGeometry(100, 100, 800, 500);
  OutsideClickMonitor monitor(os, window);
  os->simulateMouseDown({10, 10});
  EXPECT_TRUE(os->calls.empty()) << "hidden: nothing to do";
  window->show();
  // frameGeometry includes the frame; its top-left counts as inside, and one pixel past
  // bottom-right is outside.
  const QRect frame = window->frameGeometry();
  os->simulateMouseDown(frame.center());
  os->simulateMouseDown(frame.topLeft());
  EXPECT_TRUE(os->calls.empty()) << "inside, edges included";
  os->simulateMouseDown(frame.bottomRight() + QPoint(1, 1));
  EXPECT_EQ(os->calls, std::vector<std::string>{"orderOut"});
  EXPECT_FALSE(window->isVisible());
  delete window;
  os->simulateMouseDown({10, 10});
  EXPECT_EQ(os->calls.size(), 1u) << "a window that is gone is left alone";
}

TEST(MainFlutterWindow, ShowingItRemembersTheWindowTheUserCameFrom) {
  auto os = std::make_shared<FakeOsServices>();
  engine::Engine engine;
  MainFlutterWindow window(engine, os);
  EXPECT_TRUE(os->calls.empty());
  window.show();
  // Building the window notes nothing; only showing it does.
  EXPECT_EQ(os->calls, std::vector<std::string>{"rememberFrontmost"});
  window.hide();
  window.show();
  EXPECT_EQ(os->calls.size(), 2u) << "every opening notes it afresh";
}
