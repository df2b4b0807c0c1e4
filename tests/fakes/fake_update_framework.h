#pragma once

#include <exception>

#include "platform/updater/update_framework.h"

namespace platform {

// Counts the checks; `failWith` makes them throw it.
class FakeUpdateFramework : public UpdateFramework {
 public:
  int checks = 0;
  std::exception_ptr failWith;

  QCoro::Task<void> checkForUpdates() override {
    ++checks;
    if (failWith) std::rethrow_exception(failWith);
    co_return;
  }
};

}  // namespace platform
