/*
 * Holds the persisted backend session as one optional string. initialize does nothing; every other
 * call checks failWith first, so a failing call leaves stored unchanged.
 */
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "sdk/backend/session_storage.h"

namespace test_support {

// The backend session kept in memory; `failWith` makes every call throw it.
class MemorySessionStorage : public sdk::backend::SessionStorage {
 public:
  std::optional<std::string> stored;
  std::exception_ptr failWith;

  QCoro::Task<void> initialize() override { co_return; }
  QCoro::Task<bool> hasAccessToken() override {
    if (failWith) std::rethrow_exception(failWith);
    // An empty stored string counts as no token, yet accessToken still returns it as it is.
    co_return stored && !stored->empty();
  }
  QCoro::Task<std::optional<std::string>> accessToken() override {
    if (failWith) std::rethrow_exception(failWith);
    co_return stored;
  }
  QCoro::Task<void> persistSession(std::string sessionJson) override {
    if (failWith) std::rethrow_exception(failWith);
    stored = std::move(sessionJson);
    co_return;
  }
  QCoro::Task<void> removePersistedSession() override {
    if (failWith) std::rethrow_exception(failWith);
    stored.reset();
    co_return;
  }
};

}  // namespace test_support
