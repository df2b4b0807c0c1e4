#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "corvane/core/services/cache_service/cache_service.h"
#include "foundation/async/clock.h"

namespace test_fakes {

// A cache kept in memory with the disk cache's expiry rule (an entry expiring
// exactly now is still live).
template <typename T>
class InMemoryCacheService : public corvane::CacheService<T> {
 public:
  struct Entry {
    T value;
    foundation::DateTime expiry;
  };

  explicit InMemoryCacheService(std::shared_ptr<foundation::Clock> clock)
      : clock_(std::move(clock)) {}

  std::map<std::string, Entry> entries;
  // Applied to every value read, as the source-application cache attaches icons.
  std::function<T(T)> afterRead;
  std::optional<std::string> putError;
  int puts = 0;
  int gets = 0;

  QCoro::Task<std::optional<T>> get(std::string key) override {
    ++gets;
    auto it = entries.find(key);
    if (it == entries.end()) co_return std::nullopt;
    if (it->second.expiry.microsecondsSinceEpoch() < clock_->now().microsecondsSinceEpoch()) {
      entries.erase(it);
      co_return std::nullopt;
    }
    T value = it->second.value;
    if (afterRead) value = afterRead(std::move(value));
    co_return value;
  }

  QCoro::Task<void> put(T value, std::string key, foundation::Duration ttl) override {
    if (putError) throw std::runtime_error(*putError);
    ++puts;
    entries.insert_or_assign(key, Entry{std::move(value), clock_->now().add(ttl)});
    co_return;
  }

  QCoro::Task<void> remove(std::string key) override {
    entries.erase(key);
    co_return;
  }

 private:
  std::shared_ptr<foundation::Clock> clock_;
};

}  // namespace test_fakes
