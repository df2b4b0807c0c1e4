#pragma once

#include <map>
#include <string>

#include "platform/prefs/preferences.h"

namespace platform {

// Preferences kept in memory, able to fail on demand.
class InMemoryPreferences : public Preferences {
 public:
  enum class Failure {
    none,
    throwing,  // every call throws PreferencesError
    refusing,  // changes report false and change nothing
  };

  std::optional<std::string> getString(const std::string& key) const override;
  QCoro::Task<bool> setString(std::string key, std::string value) override;
  QCoro::Task<bool> remove(std::string key) override;

  void setFailure(Failure failure) { failure_ = failure; }
  const std::map<std::string, std::string>& entries() const { return entries_; }

 private:
  void throwIfFailing() const;

  std::map<std::string, std::string> entries_;
  Failure failure_ = Failure::none;
};

}  // namespace platform
