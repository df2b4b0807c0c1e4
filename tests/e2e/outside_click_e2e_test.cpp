#include <gtest/gtest.h>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

#include <random>

#include "corvane/core/services/window_controller/window_controller_impl.h"
#include "engine/engine.h"
#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "platform/tray/qt_tray_facility.h"
#include "tarvolt/main_flutter_window.h"
#include "tarvolt/os/x11_os_services.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/tray_host.h"

using foundation::runUntilDone;

namespace {

class Counter : public QObject {
 public:
  explicit Counter(QEvent::Type type) : type_(type) {}
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

// The desktop services, with every press the outside-click monitor is handed
// recorded: presses over our own windows must never get that far.
class RecordingOs : public tarvolt::X11OsServices {
 public:
  std::vector<QPoint> delivered;
  std::unique_ptr<tarvolt::MonitorHandle> addGlobalMouseDownMonitor(
      MouseDownHandler handler) override {
    return X11OsServices::addGlobalMouseDownMonitor([this, handler](QPoint p) {
      delivered.push_back(p);
      handler(p);
    });
  }
};

class PopUpOnPress : public platform::TrayListener {
 public:
  explicit PopUpOnPress(platform::TrayFacility& tray) : tray_(tray) {}
  void onTrayIconMouseDown() override {
    foundation::detach(tray_.popUpContextMenu(), "Popping up the tray menu");
  }
  void onTrayIconRightMouseDown() override { onTrayIconMouseDown(); }

 private:
  platform::TrayFacility& tray_;
};

}  // namespace

// The window shown and hidden as the application does it (the library's window
// controller over the window-manager channel), clicked all over inside, on the
// tray icon and outside, on a display with a tray and another application. The
// tray keeps its icon in a socket, where Qt's geometry of the icon is (0, 0).
TEST(OutsideClickE2e, ClicksInsideOrOnTheTrayIconNeverHideTheWindowAndClicksOutsideDo) {
  e2e::TrayHost trayHost;
  ASSERT_TRUE(trayHost.start(120));
  e2e::TargetApp target;  // another application's window, below ours in part
  ASSERT_TRUE(target.start());
  auto os = std::make_shared<RecordingOs>();
  engine::Engine engine;
  tarvolt::MainFlutterWindow window(engine, os);
  ASSERT_TRUE(window.hasGlobalClickMonitor());
  auto* view = new QLabel("Tarvolt overlay under test");
  view->setAlignment(Qt::AlignCenter);
  view->setStyleSheet("background: #2b5797; color: white; font-size: 20px;");
  window.setRootView(view);
  EXPECT_FALSE(window.isVisible()) << "hidden until the library shows it";
  Counter presses(QEvent::MouseButtonPress);
  view->installEventFilter(&presses);
  Counter hides(QEvent::Hide);
  window.installEventFilter(&hides);

  platform::QtTrayFacility tray;
  PopUpOnPress popUp(tray);
  tray.addListener(&popUp);
  runUntilDone(tray.setIcon("assets/icons/icon_white.png"));
  platform::TrayMenuItem showHide;
  showHide.key = "show_hide";
  showHide.label = "Show/Hide Window";
  runUntilDone(tray.setContextMenu(platform::TrayMenu{{showHide}}));
  ASSERT_TRUE(e2e::waitUntil([&]() {
    const QRect r = tray.trayIcon()->geometry();
    return r.width() > 0 && r.topLeft() != QPoint(0, 0);
  })) << "embedded in the tray";

  auto controller = e2e::windowControllerOf(engine);
  runUntilDone(controller->initialize());
  runUntilDone(controller->bootstrapWindow());

  std::mt19937 random(23);
  int inside = 0;
  int outside = 0;
  const int cycles = 10;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    // Shown as the hot key, the tray and links show it.
    if (cycle > 0) runUntilDone(cycle % 2 ? controller->toggle() : controller->showAsOverlay());
    // Top centre of the 1280 x 800 display, on the server. (Right after a
    // window manager maps it, Qt may still place it at (0, 0): the clicks
    // must count where the window is, not where Qt last heard it was.)
    const QRect frame(240, 96, 800, 500);
    ASSERT_TRUE(e2e::waitUntil([&]() {
      return window.isVisible() && e2e::serverGeometry(window.winId()) == frame;
    })) << "cycle "
        << cycle;
    if (cycle == 0) e2e::screenshot("outside_click_window_shown");

    for (int i = 0; i < 6; ++i, ++inside) {
      const QPoint p(frame.left() + 2 + int(random() % unsigned(frame.width() - 4)),
                     frame.top() + 2 + int(random() % unsigned(frame.height() - 4)));
      const int before = presses.count;
      ASSERT_TRUE(e2e::clickAt(p));
      ASSERT_TRUE(e2e::waitUntil([&]() { return presses.count == before + 1; }))
          << "cycle " << cycle << " click " << i << " at " << p.x() << "," << p.y()
          << ": the window no longer took it";
    }
    if (cycle % 3 == 1) {
      // Our own tray icon: its menu opens over the shown window, which stays.
      ASSERT_TRUE(e2e::clickAt(tray.trayIcon()->geometry().center()));
      ASSERT_TRUE(e2e::waitUntil([&]() { return tray.menu() && tray.menu()->isVisible(); }));
      if (cycle == 1) e2e::screenshot("outside_click_tray_menu_over_window");
      ASSERT_TRUE(e2e::key("Escape"));
      ASSERT_TRUE(e2e::waitUntil([&]() { return !tray.menu()->isVisible(); }));
    }

    // On the other application's window, or on the desktop.
    ASSERT_TRUE(e2e::clickAt(cycle % 2 ? QPoint(150, 560) : QPoint(40, 40)));
    ++outside;
    ASSERT_TRUE(e2e::waitUntil([&]() { return !window.isVisible(); })) << "cycle " << cycle;
    // Presses reach the monitor in order: the outside one came last, so every
    // press before it has been looked at, and only outside ones were handed on.
    EXPECT_EQ(os->delivered.size(), std::size_t(outside)) << "cycle " << cycle;
    EXPECT_EQ(hides.count, cycle + 1) << "cycle " << cycle;
    if (cycle == 0) e2e::screenshot("outside_click_window_hidden");
  }
  EXPECT_EQ(inside, 60);
  for (const QPoint& p : os->delivered) {
    EXPECT_FALSE(tray.trayIcon()->geometry().contains(p)) << p.x() << "," << p.y();
  }

  // Hidden, a click anywhere changes nothing.
  ASSERT_TRUE(e2e::clickAt({640, 400}));
  ASSERT_TRUE(e2e::waitUntil([&]() { return os->delivered.size() == std::size_t(outside + 1); }))
      << "the monitor has looked at the press";
  EXPECT_FALSE(window.isVisible());
  tray.removeListener(&popUp);
}
