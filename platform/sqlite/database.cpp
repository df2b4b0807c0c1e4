/*
 * Database only creates its worker from the options; NotificationHold pairs one holdNotifications
 * on the worker with one releaseNotifications. It keeps the worker weakly, so a hold outliving the
 * database releases nothing, and release empties it, so releasing twice acts once.
 */
#include "platform/sqlite/database.h"

namespace platform::sqlite {

Database::Database(DatabaseOptions options)
    : worker_(std::make_shared<detail::Worker>(std::move(options))) {}

Database::~Database() = default;

NotificationHold::NotificationHold(std::weak_ptr<detail::Worker> worker)
    : worker_(std::move(worker)) {
  if (auto w = worker_.lock()) w->holdNotifications();
}

NotificationHold& NotificationHold::operator=(NotificationHold&& other) noexcept {
  if (this != &other) {
    // The replaced hold is released first, so its hold is not left open.
    release();
    worker_ = std::move(other.worker_);
    other.worker_.reset();
  }
  return *this;
}

void NotificationHold::release() {
  if (auto w = worker_.lock()) w->releaseNotifications();
  worker_.reset();
}

}  // namespace platform::sqlite
