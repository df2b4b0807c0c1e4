/*
 * Wraps platform preferences so that keys and values are stored encrypted, and keeps one
 * process-wide instance. open builds a new instance and installs it, replacing any earlier one.
 * instance returns it under the same mutex. Reads and writes encrypt the key and pass through to
 * the wrapped preferences.
 */
#include "corvane/core/storage/encrypted_preferences.h"

#include <mutex>

#include "foundation/errors/exception.h"

namespace corvane {

namespace {
std::mutex instanceMutex;
std::shared_ptr<EncryptedPreferences>& instanceSlot() {
  // Allocated and never freed, so the slot outlives static destruction.
  static auto* slot = new std::shared_ptr<EncryptedPreferences>();
  return *slot;
}
}  // namespace

QCoro::Task<std::shared_ptr<EncryptedPreferences>> EncryptedPreferences::open(
    std::shared_ptr<platform::Preferences> preferences, std::string keyText) {
  auto opened = std::make_shared<EncryptedPreferences>(std::move(preferences), std::move(keyText));
  {
    std::lock_guard lock(instanceMutex);
    instanceSlot() = opened;
  }
  co_return opened;
}

std::shared_ptr<EncryptedPreferences> EncryptedPreferences::instance() {
  std::lock_guard lock(instanceMutex);
  if (!instanceSlot()) throw foundation::StateError("The encrypted preferences are not open");
  return instanceSlot();
}

EncryptedPreferences::EncryptedPreferences(std::shared_ptr<platform::Preferences> preferences,
                                           std::string keyText)
    : preferences_(std::move(preferences)), cipher_(std::move(keyText)) {}

std::optional<std::string> EncryptedPreferences::getString(const std::string& key) const {
  // The stored entry is found by encrypting the key again. It is found only if the cipher gives
  // the same text for the same key each time.
  auto stored = preferences_->getString(cipher_.encrypt(key));
  if (!stored) return std::nullopt;
  return cipher_.decrypt(*stored);
}

QCoro::Task<bool> EncryptedPreferences::setString(std::string key, std::string value) {
  auto task = preferences_->setString(cipher_.encrypt(key), cipher_.encrypt(value));
  const bool ok = co_await std::move(task);
  co_return ok;
}

QCoro::Task<bool> EncryptedPreferences::remove(std::string key) {
  auto task = preferences_->remove(cipher_.encrypt(key));
  const bool ok = co_await std::move(task);
  co_return ok;
}

}  // namespace corvane
