#pragma once

#include <memory>

#include "corvane/core/services/app_update/app_update_service.h"
#include "platform/updater/update_framework.h"

namespace corvane {

// The tray's update check, handed to the desktop's update framework (which shows its own
// window). UI thread only.
class AppUpdateServiceImpl : public AppUpdateService {
 public:
  explicit AppUpdateServiceImpl(std::shared_ptr<platform::UpdateFramework> framework)
      : framework_(std::move(framework)) {}

  QCoro::Task<void> checkFromMenu() override;

 private:
  std::shared_ptr<platform::UpdateFramework> framework_;
};

}  // namespace corvane
