#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tarvolt {

// The application in front: empty texts and no icon when nothing is.
struct FrontmostApplication {
  std::string bundleId;
  std::string name;
  std::optional<std::string> icon;  // standard Base64 of PNG
};

using FrontmostReply = std::function<void(FrontmostApplication)>;

// One running instance of an application (on X11: one top-level window).
struct RunningApplication {
  std::string bundleId;
  unsigned long window = 0;
};

// Ends a global monitor when destroyed.
class MonitorHandle {
 public:
  virtual ~MonitorHandle() = default;
};

// The narrow set of desktop services only the host may call. Everything runs
// on the UI thread.
class OsServices {
 public:
  using MouseDownHandler = std::function<void(QPoint globalPosition)>;

  virtual ~OsServices() = default;

  // Answers on the UI thread, at once or a little later; the UI thread's own
  // share stays small (nothing read from disk, no image converted on it). An
  // icon may be missing from the first answers for an application.
  virtual void frontmostApplication(FrontmostReply reply) = 0;

  // Notes the window in front (when it is not one of ours) as the paste
  // target: called as this process's window opens.
  virtual void rememberFrontmostWindow() = 0;

  // Whether synthetic input may be posted; the request form may show the
  // desktop's own prompt and still answers the current state at once.
  virtual bool isAccessibilityTrusted() = 0;
  virtual bool requestAccessibilityTrust() = 0;

  // Running instances whose id equals bundleId: the window in front first
  // when it is one of them, then the remembered window, then the others from
  // the newest.
  virtual std::vector<RunningApplication> runningApplications(const std::string& bundleId) = 0;
  virtual void activate(const RunningApplication& app) = 0;
  // Whether the instance is the one in front (the window manager may refuse
  // or delay an activation).
  virtual bool isActive(const RunningApplication& app) = 0;
  // The paste chord of the desktop, as its key events.
  virtual void postPasteKeys() = 0;

  // Left and right button presses anywhere except over this process's own
  // visible windows. Nothing when the desktop offers no such monitor.
  virtual std::unique_ptr<MonitorHandle> addGlobalMouseDownMonitor(MouseDownHandler handler) = 0;
  // Where the window is on the screen now, its frame included, as the display
  // server has it: the toolkit's own geometry may lag behind the server's.
  virtual QRect frameOnScreen(QWidget* window) = 0;

  // Whether the window is on the screen now: shown, and mapped by the display
  // server. A shown window waits for the window manager to map it, which under
  // load (or while the start-up builds its views) can take seconds.
  virtual bool isOnScreen(QWidget* window) = 0;

  // Window ordering and levels.
  virtual void orderOut(QWidget* window) = 0;
  virtual void makeKeyAndOrderFront(QWidget* window) = 0;
  virtual void setJoinsAllSpaces(QWidget* window, bool on) = 0;
  virtual void setStatusLevel(QWidget* window, bool on) = 0;
  // Keeps the window out of task bars and pagers.
  virtual void setSkipTaskbar(QWidget* window, bool on) = 0;
};

}  // namespace tarvolt
