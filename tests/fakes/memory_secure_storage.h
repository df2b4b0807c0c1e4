/*
 * Keeps secure values in a plain string map. read, write and remove check failWith before the map,
 * so a failing call leaves values as they were.
 */
#pragma once

#include <exception>
#include <map>
#include <optional>
#include <string>

#include "corvane/core/services/secure_storage/secure_storage_service.h"

namespace test_support {

// Secure storage in a map; `failWith` makes every call throw it.
class MemorySecureStorage : public corvane::SecureStorageService {
 public:
  std::map<std::string, std::string> values;
  std::exception_ptr failWith;

  QCoro::Task<std::optional<std::string>> read(std::string key) override {
    if (failWith) std::rethrow_exception(failWith);
    auto it = values.find(key);
    // An absent key reads as nullopt; write overwrites an existing key.
    co_return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  QCoro::Task<void> write(std::string key, std::string value) override {
    if (failWith) std::rethrow_exception(failWith);
    values[key] = value;
    co_return;
  }
  QCoro::Task<void> remove(std::string key) override {
    if (failWith) std::rethrow_exception(failWith);
    values.erase(key);
    co_return;
  }
  // dispose does not check failWith and keeps the values.
  QCoro::Task<void> dispose() override { co_return; }
};

}  // namespace test_support
