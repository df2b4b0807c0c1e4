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

 private:
  XSession() = default;

  pid_t xvfb_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
};

}  // namespace e2e
