/*
 * Stands in for the platform window manager: each override formats its name and arguments into one
 * string and hands it to the private record, which either throws or appends it. show and hide also
 * flip visible, which isVisible reports back. waitUntilReadyToShow keeps the options it was given
 * and starts the callback detached. Listeners are only stored, for tests to inspect or call
 * themselves.
 */
#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/async/detach.h"
#include "platform/window_manager/window_manager.h"

namespace platform {

// Records every call in order ("show", "setPosition:320,121", ...) and keeps
// the visibility; a method named in failing throws instead.
class FakeWindowManager : public WindowManager {
 public:
  std::vector<std::string> calls;
  std::set<std::string> failing;
  bool visible = false;
  std::optional<WindowOptions> appliedOptions;
  std::vector<WindowListener*> listeners;

  QCoro::Task<void> ensureInitialized() override { co_return record("ensureInitialized"); }
  QCoro::Task<void> waitUntilReadyToShow(WindowOptions options, ReadyCallback callback) override {
    record("waitUntilReadyToShow");
    appliedOptions = options;
    // The callback's task is detached rather than awaited, so this call completes without waiting
    // for it; when "waitUntilReadyToShow" is failing, record throws first, the options stay unset
    // and the callback never runs.
    if (callback) foundation::detach(callback(), "Ready-to-show callback", "FakeWindowManager");
    co_return;
  }
  QCoro::Task<void> setSkipTaskbar(bool skip) override {
    co_return record("setSkipTaskbar:" + text(skip));
  }
  QCoro::Task<void> setAsFrameless() override { co_return record("setAsFrameless"); }
  QCoro::Task<void> setPreventClose(bool prevent) override {
    co_return record("setPreventClose:" + text(prevent));
  }
  QCoro::Task<void> setHasShadow(bool hasShadow) override {
    co_return record("setHasShadow:" + text(hasShadow));
  }
  QCoro::Task<void> setPosition(QPoint p) override {
    co_return record("setPosition:" + std::to_string(p.x()) + "," + std::to_string(p.y()));
  }
  QCoro::Task<void> show() override {
    // record runs before the flag changes, so a failing "show" (or "hide" below) throws and leaves
    // visible as it was.
    record("show");
    visible = true;
    co_return;
  }
  QCoro::Task<void> hide() override {
    record("hide");
    visible = false;
    co_return;
  }
  QCoro::Task<bool> isVisible() override {
    record("isVisible");
    co_return visible;
  }
  QCoro::Task<void> setAlwaysOnTop(bool on) override {
    co_return record("setAlwaysOnTop:" + text(on));
  }
  QCoro::Task<void> setVisibleOnAllWorkspaces(bool visible, bool fullScreen) override {
    co_return record("setVisibleOnAllWorkspaces:" + text(visible) + "," + text(fullScreen));
  }
  QCoro::Task<void> destroy() override { co_return record("destroy"); }

  void addListener(WindowListener* l) override { listeners.push_back(l); }
  void removeListener(WindowListener* l) override { std::erase(listeners, l); }

 private:
  static std::string text(bool b) { return b ? "true" : "false"; }
  void record(const std::string& call) {
    // Only the part before the first colon is matched against failing, so "setPosition" in failing
    // blocks every setPosition whatever its point; the throw comes before the append, so calls
    // lists only calls that went through.
    const std::string method = call.substr(0, call.find(':'));
    if (failing.count(method)) throw std::runtime_error(method + " failed");
    calls.push_back(call);
  }
};

}  // namespace platform
