#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/storage/encrypted_preferences.h"
#include "sdk/backend/session_storage.h"

namespace corvane {

// The backend authentication client's session storage: the session's JSON
// text under "supabase.auth.token" in the encrypted preferences, without the
// secure storage's prefix. Errors pass to the caller, a refused change too.
class EncryptedSupabaseStorage : public sdk::backend::SessionStorage {
 public:
  static constexpr const char* kSessionKey = "supabase.auth.token";

  explicit EncryptedSupabaseStorage(std::shared_ptr<EncryptedPreferences> preferences)
      : preferences_(std::move(preferences)) {}

  QCoro::Task<void> initialize() override;
  QCoro::Task<bool> hasAccessToken() override;
  QCoro::Task<std::optional<std::string>> accessToken() override;
  QCoro::Task<void> persistSession(std::string sessionJson) override;
  QCoro::Task<void> removePersistedSession() override;

 private:
  std::shared_ptr<EncryptedPreferences> preferences_;
};

}  // namespace corvane
