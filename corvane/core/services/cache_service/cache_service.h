#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/time/date_time.h"

namespace corvane {

// A key-value cache whose entries expire after their time to live.
template <typename Value>
class CacheService {
 public:
  virtual ~CacheService() = default;
  // Nothing for an absent or expired entry, and on any error.
  virtual QCoro::Task<std::optional<Value>> get(std::string key) = 0;
  // Errors go to the caller.
  virtual QCoro::Task<void> put(Value value, std::string key, foundation::Duration timeToLive) = 0;
  virtual QCoro::Task<void> remove(std::string key) = 0;
};

}  // namespace corvane
