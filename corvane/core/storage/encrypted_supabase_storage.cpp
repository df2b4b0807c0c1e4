/*
 * Stores the backend client's session JSON under one fixed key of the encrypted preferences and
 * reads it back. Each method forwards to EncryptedPreferences, and its errors reach the caller
 * unchanged, including a stored value that no longer decrypts.
 */
#include "corvane/core/storage/encrypted_supabase_storage.h"

#include "platform/prefs/preferences.h"

namespace corvane {

QCoro::Task<void> EncryptedSupabaseStorage::initialize() { co_return; }

QCoro::Task<bool> EncryptedSupabaseStorage::hasAccessToken() {
  const auto value = preferences_->getString(kSessionKey);
  // An entry that exists but holds an empty text counts as no token.
  co_return value && !value->empty();
}

QCoro::Task<std::optional<std::string>> EncryptedSupabaseStorage::accessToken() {
  co_return preferences_->getString(kSessionKey);
}

QCoro::Task<void> EncryptedSupabaseStorage::persistSession(std::string sessionJson) {
  auto task = preferences_->setString(kSessionKey, std::move(sessionJson));
  const bool stored = co_await std::move(task);
  // The preferences said why in their own line; where this stood adds nothing.
  if (!stored)
    throw platform::PreferencesError("The preferences refused to store the session",
                                     platform::PreferencesError::Trace::none);
}

QCoro::Task<void> EncryptedSupabaseStorage::removePersistedSession() {
  auto task = preferences_->remove(kSessionKey);
  const bool removed = co_await std::move(task);
  // A refused removal throws, like a refused store, rather than passing silently.
  if (!removed)
    throw platform::PreferencesError("The preferences refused to remove the session",
                                     platform::PreferencesError::Trace::none);
}

}  // namespace corvane
