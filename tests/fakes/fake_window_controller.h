/*
 * A test double for the window controller in which each window operation appends a fixed name to
 * calls through record, while lastFrontmostApp just returns whatever the test placed in frontmost.
 * Tests read back how often an operation ran with count. The private record is the single point
 * every operation goes through.
 */
#pragma once

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvane/core/services/window_controller/window_controller.h"

namespace corvane {

// Records what is asked of the window; the remembered application is set by the test.
// With fail set, every call is recorded and then throws.
class FakeWindowController : public WindowController {
 public:
  std::vector<std::string> calls;
  std::optional<SourceApp> frontmost;
  bool fail = false;

  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  QCoro::Task<void> initialize() override { return record("initialize"); }
  QCoro::Task<void> bootstrapWindow() override { return record("bootstrapWindow"); }
  QCoro::Task<void> showAsOverlay() override { return record("showAsOverlay"); }
  QCoro::Task<void> hide() override { return record("hide"); }
  QCoro::Task<void> toggle() override { return record("toggle"); }
  QCoro::Task<void> setAlwaysOnTop(bool on) override {
    // The two values of on record different names, so tests can tell them apart;
    // setVisibleOnAllWorkspaces records "allWorkspaces" for either argument.
    return record(on ? "alwaysOnTop" : "notAlwaysOnTop");
  }
  QCoro::Task<void> setVisibleOnAllWorkspaces(bool) override { return record("allWorkspaces"); }
  QCoro::Task<void> quit() override { return record("quit"); }
  QCoro::Task<void> dispose() override { return record("dispose"); }
  const std::optional<SourceApp>& lastFrontmostApp() const override { return frontmost; }

 private:
  QCoro::Task<void> record(std::string call) {
    calls.push_back(std::move(call));
    if (fail) throw std::runtime_error("window manager gone");
    co_return;
  }
};

}  // namespace corvane
