#pragma once

namespace corvane {

// Held by the service locator; it has no operations.
class LocalSettingsRepository {
 public:
  virtual ~LocalSettingsRepository() = default;
};

}  // namespace corvane
