#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "tests/support/wait.h"

namespace engine {
class Engine;
}
namespace corvane {
class WindowControllerImpl;
}

namespace e2e {

using test_support::kWaitMs;
using test_support::waitUntil;
// A whole start of the program under the sanitizers on a loaded machine takes
// far longer than any one step of it.
constexpr int kProgramStartMs = 3 * kWaitMs;

// The target program's launcher entry: id "org.tarvolt.E2eTarget", name "E2E Target".
constexpr const char* kTargetId = "org.tarvolt.E2eTarget";
constexpr const char* kTargetName = "E2E Target";
// iconPath: the entry's Icon= line, none when empty.
void installTargetDesktopEntry(const QString& iconPath = {});

// The small target program, followed through what it prints.
class TargetApp {
 public:
  TargetApp();
  ~TargetApp();
  bool start(const QStringList& arguments = {});
  // The last text its field reported.
  QString text() const { return text_; }
  unsigned long window() const { return window_; }
  bool waitForText(const QString& expected);

 private:
  void readLines();

  QProcess process_;
  bool ready_ = false;
  unsigned long window_ = 0;
  QString text_;
};

// Puts bytes on the CLIPBOARD selection through xclip, as another program would.
bool xclipSet(const QByteArray& bytes, const QString& target = "UTF8_STRING");
// The CLIPBOARD selection as the target ("TARGETS": their names, one a line), read through
// xclip as another program would. The event loop runs meanwhile, so this process answers
// for a selection it holds itself. Nothing when the read fails.
std::optional<QByteArray> xclipGet(const QString& target);

// The id of the window the window manager holds active (0 for none).
unsigned long activeWindow();
QString wmClassOf(unsigned long window);
// The atom names in a window's _NET_WM_STATE.
QStringList netWmState(unsigned long window);
// The window's _NET_WM_DESKTOP (0xFFFFFFFF: all desktops); -1 when unset.
long long desktopOf(unsigned long window);
// Where the X server has the window (root coordinates); empty when it is gone.
QRect serverGeometry(unsigned long window);
// Whether the X server shows the window (mapped, with every ancestor mapped).
bool viewable(unsigned long window);

// Through xdotool: moves the pointer to the point and clicks the left button.
bool clickAt(QPoint point);
// Through xdotool: presses and releases a chord such as "ctrl+alt+k".
bool key(const QString& chord);
// The file's text; empty when it cannot be read.
QString readAll(const QString& path);

// The library's window controller as the application makes it, driving the
// engine's window through the window-manager channel (no source application).
std::shared_ptr<corvane::WindowControllerImpl> windowControllerOf(engine::Engine& engine);

// Saves the whole screen as PNG under <build>/screenshots/<name>.png.
QString screenshot(const QString& name);

}  // namespace e2e
