#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace e2e {

// A private X display for one test program: Xvfb on a free display number
// with openbox as its EWMH window manager. Ends both when destroyed.
class XSession {
 public:
  // Nothing, with the reason in error, when either cannot be started.
  static std::unique_ptr<XSession> start(std::string& error);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }

  // The session of this test program, while it runs.
  static XSession* current();
  // Stops and resumes openbox, so a test can hold a window between being shown
  // and being mapped, as a loaded desktop does.
  void pauseWindowManager();
  void resumeWindowManager();

 private:
  XSession() = default;

  pid_t xvfb_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
};

}  // namespace e2e
