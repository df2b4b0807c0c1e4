#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/errors/exception.h"

namespace platform {

// An entry that is not a text, or a preferences store that failed.
class PreferencesError : public foundation::Exception {
 public:
  using Exception::Exception;
};

// The user's small key-value preferences.
class Preferences {
 public:
  virtual ~Preferences() = default;
  // Nothing when no entry exists; throws PreferencesError for an entry that
  // is not a text.
  virtual std::optional<std::string> getString(const std::string& key) const = 0;
  // Whether the change reached the store.
  virtual QCoro::Task<bool> setString(std::string key, std::string value) = 0;
  virtual QCoro::Task<bool> remove(std::string key) = 0;
};

}  // namespace platform
