/*
 * Fakes the OS layer: queries answer from public script fields, and actions append a tag to calls,
 * some also showing or hiding the real widget. Mouse-down monitors live in a shared handler map,
 * and each handle erases its entry when destroyed, so activeMonitors counts live handles.
 */
#include "tests/fakes/fake_os_services.h"

#include <QWidget>

namespace tarvolt {

namespace {
// Holds only a weak pointer, so a handle that outlives the fake does nothing when destroyed.
class FakeMonitor : public MonitorHandle {
 public:
  FakeMonitor(std::weak_ptr<std::map<int, OsServices::MouseDownHandler>> handlers, int id)
      : handlers_(std::move(handlers)), id_(id) {}
  ~FakeMonitor() override {
    if (auto h = handlers_.lock()) h->erase(id_);
  }

 private:
  std::weak_ptr<std::map<int, OsServices::MouseDownHandler>> handlers_;
  int id_;
};
}  // namespace

void FakeOsServices::simulateMouseDown(QPoint position) {
  // Iterates a copy, so a handler that drops its own monitor, which erases it from the map, does
  // not break the loop.
  auto copy = *handlers_;
  for (auto& [id, handler] : copy) handler(position);
}

void FakeOsServices::frontmostApplication(FrontmostReply reply) {
  if (deferAnswers)
    deferred_.push_back(std::move(reply));
  else
    reply(frontmost);
}

void FakeOsServices::answerDeferred() {
  // The queue is emptied first, so replies queued while this pass runs wait for the next call;
  // every reply gets the current frontmost value.
  for (auto& reply : std::exchange(deferred_, {})) reply(frontmost);
}

bool FakeOsServices::requestAccessibilityTrust() {
  calls.push_back("requestTrust");
  return trusted;
}

std::vector<RunningApplication> FakeOsServices::runningApplications(const std::string& bundleId) {
  auto it = running.find(bundleId);
  return it == running.end() ? std::vector<RunningApplication>{} : it->second;
}

void FakeOsServices::activate(const RunningApplication& app) {
  calls.push_back("activate:" + std::to_string(app.window));
  // With refusedActivations at 2, the first two calls are recorded but leave the active window
  // unchanged; the third takes effect.
  if (refusedActivations > 0) {
    --refusedActivations;
    return;
  }
  active_ = app.window;
}

bool FakeOsServices::isActive(const RunningApplication& app) { return active_ == app.window; }

std::unique_ptr<MonitorHandle> FakeOsServices::addGlobalMouseDownMonitor(MouseDownHandler handler) {
  // When monitors are unavailable, the caller gets nullptr instead of a handle.
  if (!monitorAvailable) return nullptr;
  const int id = nextId_++;
  (*handlers_)[id] = std::move(handler);
  return std::make_unique<FakeMonitor>(handlers_, id);
}

QRect FakeOsServices::frameOnScreen(QWidget* window) {
  return screenFrame.value_or(window->frameGeometry());
}

// A visible window still counts as off screen while awaitingMap is set.
bool FakeOsServices::isOnScreen(QWidget* window) { return window->isVisible() && !awaitingMap; }

void FakeOsServices::orderOut(QWidget* window) {
  calls.push_back("orderOut");
  window->hide();
}

void FakeOsServices::makeKeyAndOrderFront(QWidget* window) {
  calls.push_back("makeKeyAndOrderFront");
  window->show();
}

void FakeOsServices::setJoinsAllSpaces(QWidget*, bool on) {
  calls.push_back(std::string("joinsAllSpaces:") + (on ? "1" : "0"));
}

void FakeOsServices::setStatusLevel(QWidget*, bool on) {
  calls.push_back(std::string("statusLevel:") + (on ? "1" : "0"));
}

void FakeOsServices::setSkipTaskbar(QWidget*, bool on) {
  calls.push_back(std::string("skipTaskbar:") + (on ? "1" : "0"));
}

}  // namespace tarvolt
