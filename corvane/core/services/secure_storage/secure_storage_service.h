#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

namespace corvane {

// Small secrets and markers, kept encrypted; errors pass to the caller.
class SecureStorageService {
 public:
  virtual ~SecureStorageService() = default;
  virtual QCoro::Task<std::optional<std::string>> read(std::string key) = 0;
  virtual QCoro::Task<void> write(std::string key, std::string value) = 0;
  virtual QCoro::Task<void> remove(std::string key) = 0;  // "delete"
  virtual QCoro::Task<void> dispose() = 0;
};

}  // namespace corvane
