#pragma once

#include <memory>

#include "corvane/core/services/secure_storage/secure_storage_service.h"
#include "corvane/core/storage/encrypted_preferences.h"

namespace corvane {

// The secure storage over the encrypted preferences: every key is filed as
// "tarvolt." + key. Errors of the preferences pass to the caller, and so does
// a change the preferences refused.
class PrefsSecureStorageService : public SecureStorageService {
 public:
  static constexpr const char* kKeyPrefix = "tarvolt.";

  explicit PrefsSecureStorageService(std::shared_ptr<EncryptedPreferences> preferences)
      : preferences_(std::move(preferences)) {}

  QCoro::Task<std::optional<std::string>> read(std::string key) override;
  QCoro::Task<void> write(std::string key, std::string value) override;
  QCoro::Task<void> remove(std::string key) override;
  QCoro::Task<void> dispose() override;

 private:
  std::shared_ptr<EncryptedPreferences> preferences_;
};

}  // namespace corvane
