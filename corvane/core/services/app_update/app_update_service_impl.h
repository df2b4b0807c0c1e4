#pragma once

#include <memory>

#include "corvane/core/services/app_update/app_update_service.h"
#include "platform/updater/update_framework.h"

namespace corvane {

class AppUpdateServiceImpl : public AppUpdateService {
 public:
  explicit AppUpdateServiceImpl(std::shared_ptr<platform::UpdateFramework> framework)
      : framework_(std::move(framework)) {}

  QCoro::Task<void> checkFromMenu() override;

 private:
  std::shared_ptr<platform::UpdateFramework> framework_;
};

}  // namespace corvane
