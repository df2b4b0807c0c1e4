/*
 * Each call first throws if the failure mode is throwing; in refusing mode the two writes then
 * return false without touching entries_, while reads keep working.
 */
#include "tests/fakes/in_memory_preferences.h"

namespace platform {

void InMemoryPreferences::throwIfFailing() const {
  if (failure_ == Failure::throwing) throw PreferencesError("The preferences are not available");
}

std::optional<std::string> InMemoryPreferences::getString(const std::string& key) const {
  throwIfFailing();
  auto it = entries_.find(key);
  // A missing key reads as nullopt.
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

QCoro::Task<bool> InMemoryPreferences::setString(std::string key, std::string value) {
  throwIfFailing();
  if (failure_ == Failure::refusing) co_return false;
  entries_[std::move(key)] = std::move(value);
  co_return true;
}

QCoro::Task<bool> InMemoryPreferences::remove(std::string key) {
  throwIfFailing();
  if (failure_ == Failure::refusing) co_return false;
  entries_.erase(key);
  co_return true;
}

}  // namespace platform
