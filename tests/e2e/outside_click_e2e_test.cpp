#include <gtest/gtest.h>
#include <QEvent>
#include <QLabel>

#include "engine/engine.h"
#include "foundation/async/event_loop.h"
#include "tarvolt/main_flutter_window.h"
#include "tarvolt/os/x11_os_services.h"
#include "tests/e2e/e2e_support.h"

namespace {

class PressCounter : public QObject {
 public:
  int presses = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
};

}  // namespace

TEST(OutsideClickE2e, AClickOutsideHidesTheWindowAndOneInsideDoesNot) {
  // Another application's window below, where the window manager grabs clicks.
  e2e::TargetApp target;
  ASSERT_TRUE(target.start());
  auto os = std::make_shared<tarvolt::X11OsServices>();
  engine::Engine engine;
  tarvolt::MainFlutterWindow window(engine, os);
  ASSERT_TRUE(window.hasGlobalClickMonitor());
  auto* view = new QLabel("Tarvolt overlay under test");
  view->setAlignment(Qt::AlignCenter);
  view->setStyleSheet("background: #2b5797; color: white; font-size: 20px;");
  window.setRootView(view);
  EXPECT_FALSE(window.isVisible()) << "hidden until the library shows it";

  window.setGeometry(240, 150, 800, 500);
  window.show();
  ASSERT_TRUE(e2e::waitUntil([&]() { return window.isVisible() && window.isActiveWindow(); }));
  ASSERT_TRUE(e2e::waitUntil([&]() { return window.frameGeometry().contains(640, 400); }));
  e2e::screenshot("outside_click_window_shown");

  PressCounter presses;
  view->installEventFilter(&presses);
  ASSERT_TRUE(e2e::clickAt({640, 400}));
  ASSERT_TRUE(e2e::waitUntil([&]() { return presses.presses == 1; }));
  // The raw event travels on another connection: give it every chance to
  // arrive, and the window must stay.
  EXPECT_FALSE(e2e::waitUntil([&]() { return !window.isVisible(); }, 1000));

  ASSERT_TRUE(e2e::clickAt({150, 560}));  // on the other application's window
  EXPECT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); }));
  e2e::screenshot("outside_click_window_hidden");

  window.show();
  ASSERT_TRUE(e2e::waitUntil([&]() { return window.isVisible(); }));
  ASSERT_TRUE(e2e::clickAt({40, 40}));  // on the desktop
  EXPECT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); }));

  // Hidden, a click anywhere changes nothing.
  ASSERT_TRUE(e2e::clickAt({640, 400}));
  EXPECT_FALSE(e2e::waitUntil([&]() { return window.isVisible(); }, 500));
}
