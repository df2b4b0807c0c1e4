#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

namespace sdk::backend {

// Where the authentication client keeps its session (the JSON text of Session::toJson).
// UI thread only; errors pass to the caller.
class SessionStorage {
 public:
  virtual ~SessionStorage() = default;
  virtual QCoro::Task<void> initialize() = 0;
  virtual QCoro::Task<bool> hasAccessToken() = 0;
  // The stored session text, or nothing.
  virtual QCoro::Task<std::optional<std::string>> accessToken() = 0;
  virtual QCoro::Task<void> persistSession(std::string sessionJson) = 0;
  virtual QCoro::Task<void> removePersistedSession() = 0;
};

}  // namespace sdk::backend
