#pragma once

#include <functional>
#include <string>

namespace corvane {

// Points where tests step in between the box's system calls, to stage the
// races and failures a real disk or a second instance can cause. Empty (and
// free) in the application; set and reset by tests only.
struct BoxIoHooks {
  // After the lock file is opened, before it is locked.
  std::function<void(const std::string& path)> beforeLock;
  // Replaces fsync for the compacted file.
  std::function<int(int fd)> syncCompacted;

  static BoxIoHooks& instance() {
    static BoxIoHooks hooks;
    return hooks;
  }
};

}  // namespace corvane
