#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include "engine/channels/method_channel.h"
#include "engine/messenger/in_process_messenger.h"
#include "foundation/async/event_loop.h"
#include "platform/clipboard/qt_clipboard_access.h"
#include "tarvolt/os/x11_os_services.h"
#include "tarvolt/paste_to_app_channel.h"
#include "tests/e2e/e2e_support.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

using engine::EncodableMap;
using engine::EncodableValue;
using foundation::runUntilDone;

namespace {

// Ctrl+Shift+V held by another client, as a user's own global shortcut may
// hold it: a paste that posted it would never arrive.
class GrabbedToggleHotkey {
 public:
  GrabbedToggleHotkey() : d_(XOpenDisplay(nullptr)) {
    XGrabKey(d_, XKeysymToKeycode(d_, XK_v), ControlMask | ShiftMask, DefaultRootWindow(d_), True,
             GrabModeAsync, GrabModeAsync);
    XSync(d_, False);
  }
  ~GrabbedToggleHotkey() { XCloseDisplay(d_); }

 private:
  Display* d_;
};

class PasteE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::installTargetDesktopEntry();
    os = std::make_shared<tarvolt::X11OsServices>();
  }

  // Stands for our window opening over the target and taking the focus.
  void openOverlay() {
    os->rememberFrontmostWindow();
    overlay.setWindowTitle("Overlay");
    overlay.resize(300, 200);
    overlay.show();
    overlay.activateWindow();
    ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == overlay.winId(); }));
  }

  EncodableValue paste(const std::string& bundleId) {
    return runUntilDone(
        library.invokeMethod("pasteToFrontmostApp", EncodableMap{{"bundleId", bundleId}}));
  }

  std::shared_ptr<tarvolt::X11OsServices> os;
  engine::InProcessMessenger messenger;
  engine::MethodChannel library{tarvolt::PasteToAppChannel::kName, messenger.libraryEnd()};
  std::unique_ptr<tarvolt::PasteToAppChannel> host;
  QWidget overlay;
  GrabbedToggleHotkey hotkey;
  platform::QtClipboardAccess clipboard;

  void startHost() { host = std::make_unique<tarvolt::PasteToAppChannel>(os, messenger.hostEnd()); }
};

}  // namespace

TEST_F(PasteE2e, PasteGoesToTheWindowTheUserCameFromThenToTheNewestOfItsClass) {
  startHost();
  auto oldest = std::make_unique<e2e::TargetApp>();
  auto middle = std::make_unique<e2e::TargetApp>();
  auto newest = std::make_unique<e2e::TargetApp>();
  ASSERT_TRUE(oldest->start());
  ASSERT_TRUE(middle->start());
  ASSERT_TRUE(newest->start());
  os->activate({e2e::kTargetId, middle->window()});
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == middle->window(); }));
  openOverlay();

  runUntilDone(clipboard.writeText("into the middle one"));
  EXPECT_EQ(paste(e2e::kTargetId), EncodableValue(true));
  EXPECT_TRUE(middle->waitForText("into the middle one"))
      << "field holds: " << middle->text().toStdString();
  EXPECT_EQ(oldest->text(), "");
  EXPECT_EQ(newest->text(), "");

  // Our window is hidden and another window of the class is in front, as when the tray's menu
  // opens over it: that window takes the paste, not the remembered one.
  overlay.hide();
  os->activate({e2e::kTargetId, oldest->window()});
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == oldest->window(); }));
  runUntilDone(clipboard.writeText("into the one in front"));
  EXPECT_EQ(paste(e2e::kTargetId), EncodableValue(true));
  EXPECT_TRUE(oldest->waitForText("into the one in front"))
      << "field holds: " << oldest->text().toStdString();
  EXPECT_EQ(middle->text(), "into the middle one");
  overlay.show();

  // The remembered window is gone: the newest of the class takes it.
  middle.reset();
  ASSERT_TRUE(
      e2e::waitUntil([&]() { return os->runningApplications(e2e::kTargetId).size() == 2; }));
  overlay.activateWindow();
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == overlay.winId(); }));
  runUntilDone(clipboard.writeText("into the newest"));
  EXPECT_EQ(paste(e2e::kTargetId), EncodableValue(true));
  EXPECT_TRUE(newest->waitForText("into the newest"))
      << "field holds: " << newest->text().toStdString();
  EXPECT_EQ(oldest->text(), "into the one in front");
}

TEST_F(PasteE2e, PasteReachesATerminal) {
  startHost();
  QTemporaryDir dir;
  const QString out = dir.filePath("typed");
  QProcess xterm;
  xterm.start("xterm", {"-class", "TarvoltTerm", "-geometry", "60x8+40+40", "-e", "sh", "-c",
                        "stty -echo; cat > '" + out + "'"});
  ASSERT_TRUE(xterm.waitForStarted(e2e::kWaitMs));
  ASSERT_TRUE(
      e2e::waitUntil([&]() { return e2e::wmClassOf(e2e::activeWindow()) == "TarvoltTerm"; }));
  openOverlay();

  runUntilDone(clipboard.writeText("pasted into xterm\n"));
  EXPECT_EQ(paste("TarvoltTerm"), EncodableValue(true));
  QString typed;
  EXPECT_TRUE(e2e::waitUntil([&]() {
    typed = e2e::readAll(out);
    return typed == "pasted into xterm\n";
  })) << "the terminal got: "
      << typed.toStdString();
  xterm.kill();
  xterm.waitForFinished(e2e::kWaitMs);
}

TEST_F(PasteE2e, AWindowThatVanishedIsNoErrorThatEndsTheProcess) {
  auto* gone = new QWidget;
  gone->show();
  const unsigned long id = gone->winId();
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::activeWindow() == id; }));
  delete gone;
  // Gone from the server too (our handler keeps the BadWindow from ending us).
  ASSERT_TRUE(e2e::waitUntil([&]() { return e2e::wmClassOf(id).isEmpty(); }));
  // Every call below makes the server answer BadWindow.
  EXPECT_EQ(os->applicationIdOf(id), "");
  os->activate({"anything", id});
  os->isActive({"anything", id});
  e2e::TargetApp target;
  ASSERT_TRUE(target.start());
  EXPECT_EQ(os->runningApplications(e2e::kTargetId).size(), 1u) << "the connection still works";
}
