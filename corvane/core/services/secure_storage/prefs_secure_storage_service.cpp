/*
 * Maps the secure-storage calls onto the encrypted preferences and files every key as kKeyPrefix +
 * key. A write or remove that the preferences answer with false becomes a PreferencesError that
 * names the unprefixed key and carries no trace.
 */
#include "corvane/core/services/secure_storage/prefs_secure_storage_service.h"

#include "platform/prefs/preferences.h"

namespace corvane {

QCoro::Task<std::optional<std::string>> PrefsSecureStorageService::read(std::string key) {
  // getString is not awaited, so a read finishes without suspending.
  co_return preferences_->getString(kKeyPrefix + key);
}

QCoro::Task<void> PrefsSecureStorageService::write(std::string key, std::string value) {
  auto task = preferences_->setString(kKeyPrefix + key, std::move(value));
  const bool stored = co_await std::move(task);
  // The preferences said why in their own line; where this stood adds nothing.
  if (!stored)
    throw platform::PreferencesError("The preferences refused to store " + key,
                                     platform::PreferencesError::Trace::none);
}

QCoro::Task<void> PrefsSecureStorageService::remove(std::string key) {
  auto task = preferences_->remove(kKeyPrefix + key);
  const bool removed = co_await std::move(task);
  if (!removed)
    throw platform::PreferencesError("The preferences refused to remove " + key,
                                     platform::PreferencesError::Trace::none);
}

// There is nothing to close here. The shared preferences are released when their last owner lets
// go.
QCoro::Task<void> PrefsSecureStorageService::dispose() { co_return; }

}  // namespace corvane
