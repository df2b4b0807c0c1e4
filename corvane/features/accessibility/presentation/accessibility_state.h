/*
 * Holds the permission flag and whether a check is running. copyWith keeps every field it is not
 * given, so copyWith(std::nullopt, true) only sets isChecking.
 */
#pragma once

#include <optional>

namespace corvane {

struct AccessibilityState {
  bool hasPermission = false;
  bool isChecking = false;

  AccessibilityState copyWith(std::optional<bool> newHasPermission = std::nullopt,
                              std::optional<bool> newIsChecking = std::nullopt) const {
    return {newHasPermission.value_or(hasPermission), newIsChecking.value_or(isChecking)};
  }
  bool operator==(const AccessibilityState&) const = default;
};

}  // namespace corvane
