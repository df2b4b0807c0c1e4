#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/storage/prefs_cipher.h"
#include "platform/prefs/preferences.h"

namespace corvane {

// The user preferences with keys and values encrypted (PrefsCipher): small
// secrets and markers of the application. Opened once at start-up; the
// opened instance is the process-wide one.
class EncryptedPreferences {
 public:
  // Throws PrefsCipherError unless the key text is 16 bytes of UTF-8.
  static QCoro::Task<std::shared_ptr<EncryptedPreferences>> open(
      std::shared_ptr<platform::Preferences> preferences, std::string keyText);
  // The instance open() made last; throws foundation::StateError before.
  static std::shared_ptr<EncryptedPreferences> instance();

  EncryptedPreferences(std::shared_ptr<platform::Preferences> preferences, std::string keyText);

  // Nothing when no entry exists; a stored value that does not decrypt
  // throws PrefsCipherError.
  std::optional<std::string> getString(const std::string& key) const;
  // The preferences' success flag.
  QCoro::Task<bool> setString(std::string key, std::string value);
  QCoro::Task<bool> remove(std::string key);

  const PrefsCipher& cipher() const { return cipher_; }

 private:
  std::shared_ptr<platform::Preferences> preferences_;
  PrefsCipher cipher_;
};

}  // namespace corvane
