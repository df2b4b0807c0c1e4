/*
 * Tests QtTrayFacility against real Qt menus by handing it TrayMenu values, turning the event loop
 * and inspecting the QMenu and QActions it builds. Each test awaits setContextMenu with
 * runUntilDone and then calls flushEvents, because the menu only appears on a later turn.
 * Deletions the facility defers are forced with sendPostedEvents for DeferredDelete before any
 * QPointer is checked. Clicks are observed through a registered listener, and actions are looked
 * up by the entry's key, which the facility stores as the action's objectName.
 */
#include <gtest/gtest.h>
#include <QMenu>
#include <QPointer>

#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "platform/tray/qt_tray_facility.h"
#include "tests/fakes/capturing_log_sink.h"

using foundation::runUntilDone;
using platform::QtTrayFacility;
using platform::TrayMenu;
using platform::TrayMenuItem;
using platform::TrayMenuItemType;

namespace {

// Builds a plain entry; every other field, such as type, tool tip, submenu or onClick, keeps its
// default unless the caller sets it afterwards.
TrayMenuItem entry(std::string key, std::string label, bool disabled = false) {
  TrayMenuItem item;
  item.key = std::move(key);
  item.label = std::move(label);
  item.disabled = disabled;
  return item;
}

// Records each click in order, then runs the entry's own onClick before the test's hook, so a test
// can check what was reported and also act inside the click, for example by replacing the menu.
class Clicks : public platform::TrayListener {
 public:
  std::vector<std::string> keys;
  std::vector<int> ids;
  std::function<void()> onClick;
  void onTrayMenuItemClick(const TrayMenuItem& item) override {
    keys.push_back(item.key);
    ids.push_back(item.id);
    if (item.onClick) item.onClick();
    if (onClick) onClick();
  }
};

// findChildren searches recursively, so actions inside submenus are found too; null when no action
// carries the key.
QAction* actionNamed(QMenu* menu, const QString& key) {
  for (QAction* a : menu->findChildren<QAction*>())
    if (a->objectName() == key) return a;
  return nullptr;
}

// Four top-level entries: a plain one whose "=>" must survive unchanged, a separator, a submenu of
// three entries whose first label holds an ampersand and has a tool tip, and a disabled entry.
TrayMenu sample() {
  TrayMenuItem history = entry("clipboard_history", "Clipboard History");
  history.type = TrayMenuItemType::submenu;
  TrayMenuItem first = entry("clipboard_item_0", "Fish & Chips");
  first.toolTip = "Paste to Editor";
  history.submenu = {first, TrayMenuItem::separator(), entry("clipboard_item_1", "second")};
  return TrayMenu{{entry("show_hide", "Show/Hide Window => Cmd + Shift + L"),
                   TrayMenuItem::separator(), history, entry("empty", "Nothing", true)}};
}

}  // namespace

TEST(QtTrayFacility, BuildsTheMenuOnALaterTurnWithEscapedLabels) {
  QtTrayFacility tray;
  runUntilDone(tray.setContextMenu(sample()));
  EXPECT_EQ(tray.menu(), nullptr) << "built on a later turn of the event loop";
  foundation::flushEvents();
  QMenu* menu = tray.menu();
  ASSERT_NE(menu, nullptr);
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), "Show/Hide Window => Cmd + Shift + L");
  EXPECT_TRUE(actions[1]->isSeparator());
  ASSERT_TRUE(actions[2]->menu());
  // Qt reads a single & as a mnemonic marker, so a literal ampersand must be doubled in the action
  // text.
  EXPECT_EQ(actions[2]->menu()->actions()[0]->text(), "Fish && Chips");
  EXPECT_EQ(actions[2]->menu()->actions()[0]->toolTip(), "Paste to Editor");
  EXPECT_FALSE(actions[3]->isEnabled());
}

// A click whose handling hands over a new menu: of the same shape it updates the
// entries in place, of another it replaces the menu once the click is over; the
// firing action is never deleted under itself and the click reports the entry
// as it was clicked.
TEST(QtTrayFacility, AClickThatReplacesTheMenuNeverDeletesTheFiringAction) {
  for (const bool sameShape : {true, false}) {
    SCOPED_TRACE(sameShape ? "same shape" : "another shape");
    QtTrayFacility tray;
    Clicks clicks;
    tray.addListener(&clicks);
    runUntilDone(tray.setContextMenu(sample()));
    foundation::flushEvents();
    QPointer<QMenu> old = tray.menu();
    // Runs inside the click. Changing only a label keeps the shape, while appending an entry
    // changes it, and that decides between updating in place and replacing.
    clicks.onClick = [&]() {
      TrayMenu next = sample();
      next.items[2].submenu[0].label = "Bread";
      if (!sameShape) next.items.push_back(entry("quit", "Quit"));
      runUntilDone(tray.setContextMenu(std::move(next)));
      foundation::flushEvents();
    };
    QPointer<QAction> firing = actionNamed(old, "clipboard_item_0");
    ASSERT_TRUE(firing);
    firing->trigger();
    EXPECT_EQ(clicks.keys, (std::vector<std::string>{"clipboard_item_0"}));
    EXPECT_EQ(clicks.ids, (std::vector<int>{4})) << "numbered in menu order, submenus included";
    foundation::flushEvents();
    // Ordinary event processing does not deliver deferred deletes, so they are sent explicitly;
    // only then does a replaced menu disappear and its QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(tray.menu(), nullptr);
    EXPECT_EQ(bool(old), sameShape) << "the old menu goes once the click is over";
    EXPECT_EQ(bool(firing), sameShape);
    QAction* now = actionNamed(tray.menu(), "clipboard_item_0");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), "Bread");
    tray.removeListener(&clicks);
  }
}

// Each copy hands over a menu of the same shape: the entries change in place and
// a click reports the entry of the newest menu.
TEST(QtTrayFacility, AMenuOfTheSameShapeUpdatesTheEntriesInPlace) {
  QtTrayFacility tray;
  Clicks clicks;
  tray.addListener(&clicks);
  runUntilDone(tray.setContextMenu(sample()));
  foundation::flushEvents();
  QPointer<QMenu> built = tray.menu();
  TrayMenu next = sample();
  TrayMenuItem& first = next.items[2].submenu[0];
  first.key = "clipboard_item_0b";
  first.label = "Tea & Cake";
  // Without a tool tip of its own, the action falls back to its text with the mnemonic ampersand
  // removed, which the check below expects.
  first.toolTip.reset();
  next.items[3].disabled = false;
  bool newClick = false;
  // A new onClick shows whether a click runs the stored newest entry rather than the one from the
  // first build.
  first.onClick = [&newClick]() { newClick = true; };
  runUntilDone(tray.setContextMenu(std::move(next)));
  foundation::flushEvents();

  // The same QMenu object must remain, because a menu of the same shape is not rebuilt.
  ASSERT_EQ(tray.menu(), built.data());
  QAction* action = actionNamed(built, "clipboard_item_0b");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), "Tea && Cake");
  EXPECT_EQ(action->toolTip(), "Tea & Cake") << "no tool tip of its own any more";
  EXPECT_TRUE(built->actions()[3]->isEnabled());
  action->trigger();
  EXPECT_EQ(clicks.keys, (std::vector<std::string>{"clipboard_item_0b"}));
  EXPECT_TRUE(newClick) << "the newest entry's own action";
  tray.removeListener(&clicks);
}

TrayMenu menuOf(const std::string& label) { return TrayMenu{{entry("show_hide", label)}}; }

// Copies arrive while the user has the menu open: each rebuilds the menu, and
// none may close it; the newest build is what the next opening shows.
TEST(QtTrayFacility, AnOpenMenuStaysAndTheNewestBuildFollowsOnceItCloses) {
  QtTrayFacility tray;
  runUntilDone(tray.setContextMenu(menuOf("first")));
  foundation::flushEvents();
  QPointer<QMenu> open = tray.menu();
  ASSERT_TRUE(open);
  // Pops the menu up so that the following setContextMenu calls arrive while it is visible.
  runUntilDone(tray.popUpContextMenu());
  ASSERT_TRUE(open->isVisible());
  for (const char* label : {"second", "third"}) {
    runUntilDone(tray.setContextMenu(menuOf(label)));
    foundation::flushEvents();
  }
  // The visible menu is neither replaced nor updated, so its text stays that of the first build.
  EXPECT_EQ(tray.menu(), open.data());
  EXPECT_TRUE(open->isVisible());
  EXPECT_EQ(open->actions().at(0)->text(), "first");

  open->hide();
  foundation::flushEvents();
  // Hiding lets the pending build take over; the old menu's deferred deletion is forced here as
  // well.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(tray.menu(), nullptr);
  EXPECT_EQ(tray.menu()->actions().at(0)->text(), "third") << "the last build wins";
  EXPECT_FALSE(tray.menu()->isVisible());

  // Handed over right before it pops up (the tray names the paste target then): shown at once.
  runUntilDone(tray.setContextMenu(menuOf("fourth")));
  // There is no flushEvents in between, so popping up must apply the pending menu itself, or the
  // older "third" would show.
  runUntilDone(tray.popUpContextMenu());
  ASSERT_TRUE(tray.menu()->isVisible());
  EXPECT_EQ(tray.menu()->actions().at(0)->text(), "fourth");
  tray.menu()->hide();
  // Hides and flushes so that no visible menu outlives the tray.
  foundation::flushEvents();
}

TEST(QtTrayFacility, ADesktopWithoutATrayIsSaidOnceAndTheIconStillWorks) {
  foundation::CapturingLogSink log;
  QtTrayFacility tray;
  // Set twice so that the log check can show the missing tray is reported once rather than on
  // every call.
  runUntilDone(tray.setIcon("assets/icons/icon_white.png"));
  runUntilDone(tray.setIcon("assets/icons/icon_white.png"));
  // The skip comes after both calls, so they run on every desktop; the log check only holds where
  // no tray exists.
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a tray";
  EXPECT_EQ(log.matching("The desktop has no system tray", "QtTrayFacility").size(), 1u);
  runUntilDone(tray.setContextMenu(sample()));
  foundation::flushEvents();
  // A menu is still built even when the desktop has no tray.
  EXPECT_NE(tray.menu(), nullptr);
}
