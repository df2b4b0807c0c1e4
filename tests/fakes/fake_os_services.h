#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarvolt/os/os_services.h"

namespace tarvolt {

// OsServices that answers what a test sets and records what it is asked to do.
class FakeOsServices : public OsServices {
 public:
  // Script.
  FrontmostApplication frontmost;
  bool trusted = true;
  std::map<std::string, std::vector<RunningApplication>> running;
  bool monitorAvailable = true;
  // Where the desktop says a window is; the window's own geometry when unset.
  std::optional<QRect> screenFrame;
  // A shown window the desktop has not mapped yet.
  bool awaitingMap = false;
  // Activations the desktop refuses before one takes effect.
  int refusedActivations = 0;

  // Record: "activate:<window>", "pasteKeys", "requestTrust", "rememberFrontmost", "orderOut",
  // "makeKeyAndOrderFront", "joinsAllSpaces:<0|1>", "statusLevel:<0|1>",
  // "skipTaskbar:<0|1>".
  std::vector<std::string> calls;
  int activeMonitors() const { return int(handlers_->size()); }

  // Delivers a mouse-down at the position to every installed monitor.
  void simulateMouseDown(QPoint position);

  // Answers at once unless deferAnswers; then answerDeferred() answers.
  bool deferAnswers = false;
  void answerDeferred();

  void frontmostApplication(FrontmostReply reply) override;
  void rememberFrontmostWindow() override { calls.push_back("rememberFrontmost"); }
  bool isAccessibilityTrusted() override { return trusted; }
  bool requestAccessibilityTrust() override;
  std::vector<RunningApplication> runningApplications(const std::string& bundleId) override;
  void activate(const RunningApplication& app) override;
  bool isActive(const RunningApplication& app) override;
  void postPasteKeys() override { calls.push_back("pasteKeys"); }
  std::unique_ptr<MonitorHandle> addGlobalMouseDownMonitor(MouseDownHandler handler) override;
  QRect frameOnScreen(QWidget* window) override;
  bool isOnScreen(QWidget* window) override;
  void orderOut(QWidget* window) override;
  void makeKeyAndOrderFront(QWidget* window) override;
  void setJoinsAllSpaces(QWidget* window, bool on) override;
  void setStatusLevel(QWidget* window, bool on) override;
  void setSkipTaskbar(QWidget* window, bool on) override;

 private:
  using Handlers = std::map<int, MouseDownHandler>;
  std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
  int nextId_ = 0;
  std::optional<unsigned long> active_;
  std::vector<FrontmostReply> deferred_;
};

}  // namespace tarvolt
