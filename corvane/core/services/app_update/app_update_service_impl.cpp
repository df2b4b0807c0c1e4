/*
 * Hands the tray's update check to the update framework and awaits it.
 */
#include "corvane/core/services/app_update/app_update_service_impl.h"

namespace corvane {

QCoro::Task<void> AppUpdateServiceImpl::checkFromMenu() {
  auto check = framework_->checkForUpdates();
  co_await std::move(check);
}

}  // namespace corvane
