/*
 * Starts a trayer system tray, puts a QtTrayFacility icon in it with a five-entry context menu,
 * and drives it with real pointer clicks. PopUpOnPress answers every press by asking the facility
 * to pop up its menu, and records the keys of clicked items. The test checks that one press opens
 * the menu, that rebuilds made while it is open leave the same QMenu visible, and that clicking an
 * entry reports its key before the newest build is applied.
 */
#include <gtest/gtest.h>
#include <QMenu>

#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "platform/tray/qt_tray_facility.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/tray_host.h"

using foundation::runUntilDone;
using platform::TrayMenuItem;

namespace {

// Sends left and right presses to the same handler; presses counts them and clicked keeps item
// keys in click order.
class PopUpOnPress : public platform::TrayListener {
 public:
  explicit PopUpOnPress(platform::TrayFacility& tray) : tray_(tray) {}
  int presses = 0;
  std::vector<std::string> clicked;
  void onTrayIconMouseDown() override {
    ++presses;
    // The pop-up task is detached so the handler returns at once instead of waiting for the menu.
    foundation::detach(tray_.popUpContextMenu(), "Popping up the tray menu");
  }
  void onTrayIconRightMouseDown() override { onTrayIconMouseDown(); }
  void onTrayMenuItemClick(const TrayMenuItem& item) override { clicked.push_back(item.key); }

 private:
  platform::TrayFacility& tray_;
};

// Only key and label are set; type and submenu keep TrayMenuItem's defaults.
TrayMenuItem entry(std::string key, std::string label) {
  TrayMenuItem item;
  item.key = std::move(key);
  item.label = std::move(label);
  return item;
}

}  // namespace

TEST(TrayE2e, TheIconSitsInTheTrayAndItsMenuOpensAndAnswers) {
  e2e::TrayHost trayHost;
  ASSERT_TRUE(trayHost.start());
  // trayHost.start only checks the X selection owner, so this also waits until Qt itself sees a
  // tray.
  ASSERT_TRUE(e2e::waitUntil([]() { return QSystemTrayIcon::isSystemTrayAvailable(); }));

  platform::QtTrayFacility tray;
  PopUpOnPress listener(tray);
  tray.addListener(&listener);
  runUntilDone(tray.setIcon("assets/icons/icon_white.png"));
  TrayMenuItem session = entry("private_session", "Start Private Session");
  // As a submenu, this entry shows as the single top-level action "Start Private Session", and its
  // child stays out of the action list checked below.
  session.type = platform::TrayMenuItemType::submenu;
  session.submenu = {entry("private_session_15min", "15 Minutes")};
  runUntilDone(tray.setContextMenu(platform::TrayMenu{
      {entry("show_hide", "Show/Hide Window => Cmd + Shift + L"), TrayMenuItem::separator(),
       session, entry("about", "About"), entry("quit", "Quit")}}));

  ASSERT_TRUE(e2e::waitUntil([&]() {
    // Until it is embedded the icon reports its own size at the origin.
    const QRect r = tray.trayIcon()->geometry();
    return r.width() > 0 && r.height() > 0 && r.topLeft() != QPoint(0, 0);
  })) << "embedded in the tray";
  e2e::screenshot("tray_icon");

  // Clicks the centre of the icon's screen geometry, which is valid only once it is embedded.
  ASSERT_TRUE(e2e::clickAt(tray.trayIcon()->geometry().center()));
  // The failure message gives presses, clicks and the icon's position, to tell a missed click from
  // a menu that never opened.
  ASSERT_TRUE(e2e::waitUntil([&]() { return tray.menu() && tray.menu()->isVisible(); }))
      << "presses " << listener.presses << " clicks " << listener.clicked.size() << " at "
      << tray.trayIcon()->geometry().x() << "," << tray.trayIcon()->geometry().y();
  EXPECT_EQ(listener.presses, 1);
  QMenu* menu = tray.menu();
  QStringList texts;
  // Separators become "---" so the comparison covers the whole shape, with the separator at index
  // 1.
  for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "---" : a->text());
  EXPECT_EQ(texts, (QStringList{"Show/Hide Window => Cmd + Shift + L", "---",
                                "Start Private Session", "About", "Quit"}));
  e2e::screenshot("tray_menu_open");

  // Copies made meanwhile rebuild the menu: the open one stays under the pointer.
  for (const char* label : {"Show/Hide Window => Ctrl + Shift + V", "Show/Hide Window"}) {
    runUntilDone(tray.setContextMenu(
        platform::TrayMenu{{entry("show_hide", label), TrayMenuItem::separator(), session,
                            entry("about", "About"), entry("quit", "Quit")}}));
  }
  // The rebuilds run on later turns of the event loop.
  ASSERT_TRUE(test_support::waitForQueued());
  // The same QMenu pointer is still visible, so the rebuilds neither replaced nor hid the open
  // menu.
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(tray.menu(), menu);
  e2e::screenshot("tray_menu_open_after_rebuilds");

  // Index 3 is "About": show/hide, separator, private session, about, quit.
  QAction* about = menu->actions().at(3);
  ASSERT_TRUE(e2e::clickAt(menu->mapToGlobal(menu->actionGeometry(about).center())));
  EXPECT_TRUE(
      e2e::waitUntil([&]() { return listener.clicked == std::vector<std::string>{"about"}; }));
  // Closed by the click, it takes the newest build (of the same shape: in place).
  ASSERT_TRUE(e2e::waitUntil([&]() {
    // The first action shows the last label set, "Show/Hide Window", so the newest of the two
    // rebuilds was applied.
    return tray.menu() && !tray.menu()->isVisible() &&
           tray.menu()->actions().at(0)->text() == "Show/Hide Window";
  }));
  // The listener is removed while both it and the facility still exist.
  tray.removeListener(&listener);
}
