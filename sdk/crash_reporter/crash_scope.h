#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "foundation/json/json.h"
#include "sdk/crash_reporter/crash_event.h"

namespace sdk {

// What every report carries besides its error: the user, the contexts and the latest breadcrumbs.
// Not thread-safe: the crash reporter keeps it under its lock.
class CrashScope {
 public:
  explicit CrashScope(std::size_t maxBreadcrumbs = 100) : maxBreadcrumbs_(maxBreadcrumbs) {}

  void setUser(std::optional<CrashUser> user) { user_ = std::move(user); }
  const std::optional<CrashUser>& user() const { return user_; }

  // A value that is not an object is kept as {"value": value}.
  void setContext(const std::string& key, const foundation::Json& value);
  void removeContext(const std::string& key) { contexts_.erase(key); }
  const foundation::Json& contexts() const { return contexts_; }

  // Keeps the newest ones: the oldest falls out once the ring is full.
  void addBreadcrumb(CrashBreadcrumb crumb);
  void clearBreadcrumbs() { breadcrumbs_.clear(); }
  const std::deque<CrashBreadcrumb>& breadcrumbs() const { return breadcrumbs_; }

  // Copies the scope into an event.
  void applyTo(CrashEvent& event) const;

 private:
  std::size_t maxBreadcrumbs_;
  std::optional<CrashUser> user_;
  foundation::Json contexts_ = foundation::Json::object();
  std::deque<CrashBreadcrumb> breadcrumbs_;
};

}  // namespace sdk
