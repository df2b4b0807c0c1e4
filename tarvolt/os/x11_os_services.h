#pragma once

#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QString>
#include <map>
#include <memory>

#include "tarvolt/os/desktop_entries.h"
#include "tarvolt/os/frontmost_app_cache.h"
#include "tarvolt/os/os_services.h"

struct _XDisplay;

namespace tarvolt {

// OsServices on an X11 desktop with an EWMH window manager: the active and
// client windows stand for applications, XTest posts keys, XInput2 raw
// events watch the mouse. The frontmost application is cached per window
// class; its launcher entry and icon are read on a background thread.
// UI thread only: its Xlib connection is the UI thread's.
class X11OsServices : public OsServices {
 public:
  // Opens its own connection to $DISPLAY; throws when there is none.
  explicit X11OsServices(std::shared_ptr<DesktopEntries> entries = nullptr);
  ~X11OsServices() override;
  X11OsServices(const X11OsServices&) = delete;
  X11OsServices& operator=(const X11OsServices&) = delete;

  void frontmostApplication(FrontmostReply reply) override;
  void rememberFrontmostWindow() override;
  bool isAccessibilityTrusted() override;
  bool requestAccessibilityTrust() override;
  std::vector<RunningApplication> runningApplications(const std::string& bundleId) override;
  void activate(const RunningApplication& app) override;
  bool isActive(const RunningApplication& app) override;
  void postPasteKeys() override;
  std::unique_ptr<MonitorHandle> addGlobalMouseDownMonitor(MouseDownHandler handler) override;
  QRect frameOnScreen(QWidget* window) override;
  bool isOnScreen(QWidget* window) override;
  void orderOut(QWidget* window) override;
  void makeKeyAndOrderFront(QWidget* window) override;
  void setJoinsAllSpaces(QWidget* window, bool on) override;
  void setStatusLevel(QWidget* window, bool on) override;
  void setSkipTaskbar(QWidget* window, bool on) override;

  // The id of a window's application: its launcher entry's id, else its
  // WM_CLASS class; empty without WM_CLASS.
  std::string applicationIdOf(unsigned long window);

 private:
  struct WindowStates {
    bool sticky = false;
    bool above = false;
    bool skipTaskbar = false;
  };

  unsigned long atom(const char* name);
  bool windowManagerRunning();
  std::vector<unsigned long> clientWindows();
  unsigned long activeWindow();
  void readRootChanges();
  void changeState(unsigned long window, const char* state, bool on);
  void setDesktop(unsigned long window, bool allDesktops);
  bool isMapped(unsigned long window);
  unsigned long serverTime();

  _XDisplay* display_ = nullptr;
  std::shared_ptr<DesktopEntries> entries_;
  std::map<unsigned long, WindowStates> states_;
  std::unique_ptr<FrontmostAppCache> frontmost_;
  QFileSystemWatcher launcherFolders_;
  unsigned long remembered_ = 0;
  // The last frontmost window and its WM_CLASS.
  unsigned long classWindow_ = 0;
  QString windowClass_;
  int xtest_ = -1;  // unknown until asked
  unsigned long timeWindow_ = 0;
  // _NET_ACTIVE_WINDOW as last read; read again after the root window says it changed.
  std::unique_ptr<QSocketNotifier> rootChanges_;
  unsigned long active_ = 0;
  bool activeKnown_ = false;
};

}  // namespace tarvolt
